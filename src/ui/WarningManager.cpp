/*
 * Sets the label, then restarts the toast; without a toast the text is still updated.
 */
#include "ui/WarningManager.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Text.h"

WarningManager& WarningManager::instance() { return engine::Scene::Current().Instance<WarningManager>(); }

void WarningManager::Warning(const std::string& text) {
    if (label != nullptr) label->SetText(text);
    if (toast == nullptr) return;
    // Off first, so that a toast already up is enabled anew.
    toast->SetActive(false);
    toast->SetActive(true);
}
