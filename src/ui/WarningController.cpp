/*
 * Alert sets the text before showing the popup, and a newer alert overwrites an unread one. Close
 * plays the click and hides the popup, leaving its text.
 */
#include "ui/WarningController.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "ui/GameSystem.h"

WarningController& WarningController::instance() { return engine::Scene::Current().Instance<WarningController>(); }

void WarningController::Alert(const std::string& text) {
    if (label != nullptr) label->SetText(text);
    if (popup != nullptr) popup->SetActive(true);
}

void WarningController::Close() {
    GameSystem::instance().ButtonSound();
    if (popup != nullptr) popup->SetActive(false);
}
