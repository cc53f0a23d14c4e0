/*
 * Copies the character screen's finished texts instead of computing values, so the numbers are as
 * fresh as that screen's labels were when this panel opened.
 */
#include "stages/CharacterInfoPanel.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Text.h"
#include "growth/PlayerInfomation.h"
#include "ui/ScreenRefs.h"

void CharacterInfoPanel::OnEnable() {
    const std::vector<StatusUI>& statistics = PlayerInfomation::instance().statusUI;
    // The shorter list sets the limit, so a surplus on either side is left alone.
    const std::size_t count = std::min(t_Values.size(), statistics.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (statistics[i].t_Value != nullptr) screen::SetText(t_Values[i], statistics[i].t_Value->text());
    }
}

void CharacterInfoPanel::Update() {
    const auto open = [](const engine::GameObject* window) { return window != nullptr && window->activeSelf(); };
    const bool beside = std::any_of(windows.begin(), windows.end(), open);
    if (!beside) gameObject().SetActive(false);
}
