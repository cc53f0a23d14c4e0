/*
 * Turns two stored integers per mission, the claimed step and the running counter, into a board
 * row, and pays crystals when a step is claimed. Nothing about progress is cached here: each row
 * refresh and each claim reads the store again. A claim writes the new step first and then
 * refreshes that row, so the redraw already shows the next target or the finished state.
 */
#include "stages/MissionManager.h"

#include <string>
#include <string_view>

#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/GameStores.h"
#include "core/NumberFormat.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "ui/GameSystem.h"
#include "ui/ScreenRefs.h"
#include "ui/WarningManager.h"

namespace {

using screen::SetText;
using screen::SetShown;

constexpr std::string_view kTargetPlaceholder = "{0}";

void SetFill(engine::Image* bar, float fill) {
    if (bar != nullptr) bar->SetFillAmount(fill);
}

std::string WithTarget(const std::string& descript, const std::string& target) {
    std::string text = descript;
    // The search resumes after the inserted text, so a target that itself contained the
    // placeholder would not be expanded again and the loop ends.
    for (std::size_t at = text.find(kTargetPlaceholder); at != std::string::npos;
         at = text.find(kTargetPlaceholder, at + target.size())) {
        text.replace(at, kTargetPlaceholder.size(), target);
    }
    return text;
}

// The share of the current step already counted. Steps after the first start at the previous
// target, since the counter is never reduced by a claim; an untouched first step is empty.
float StepFill(const Mission& mission, std::size_t step, std::int32_t counted) {
    const std::int32_t target = mission.values[step];
    if (step == 0) return counted >= 1 ? static_cast<float>(counted) / static_cast<float>(target) : 0.0f;
    // With targets 10 and 30 and a counter of 15, step 1 gives (15 - 10) / (30 - 10) = 0.25. The
    // 64-bit start keeps both subtractions from overflowing.
    const std::int64_t start = mission.values[step - 1];
    return static_cast<float>(counted - start) / static_cast<float>(target - start);
}

}  // namespace

MissionManager& MissionManager::instance() { return engine::Scene::Current().Instance<MissionManager>(); }

void MissionManager::Awake() { Refresh(kAllRows); }

void MissionManager::Refresh(std::int32_t type) {
    // The sentinel is tested before the range check, so row indexes have to stay below 100.
    if (type == kAllRows) {
        for (std::size_t i = 0; i < Missions.size(); ++i) RefreshRow(i);
        return;
    }
    if (type >= 0 && static_cast<std::size_t>(type) < Missions.size()) RefreshRow(static_cast<std::size_t>(type));
}

void MissionManager::RefreshRow(std::size_t index) {
    Mission& mission = Missions[index];
    const KeyValueStore& progress = GameStores::progress();
    const std::int32_t step = progress.GetInt(mission.rewardSaveKey);
    const std::int32_t counted = progress.GetInt(mission.valueSaveKey);

    // The stored step counts claimed targets, so a value equal to the ladder's size means all are
    // claimed. This check also guards the indexing of values below.
    if (step < 0 || static_cast<std::size_t>(step) >= mission.values.size()) {
        if (mission._transform != nullptr) mission._transform->SetAsLastSibling();
        SetText(mission.t_Title, mission.name + " MAX");
        SetText(mission.t_Descript, "모든 임무를 달성 했습니다");
        SetText(mission.t_Percent, "MAX");
        SetFill(mission.bar, 1.0f);
        SetShown(mission.rewardButton, false);
        SetShown(mission.lockButton, true);
        return;
    }

    const auto k = static_cast<std::size_t>(step);
    const std::int32_t target = mission.values[k];
    SetText(mission.t_Title, mission.name + " " + NumberFormat::Integer(step + 1));
    SetText(mission.t_Descript, WithTarget(mission.descript, CurrencyManager::Comma_Set(target)));
    SetText(mission.t_Percent, CurrencyManager::Comma_Set(counted) + " / " + CurrencyManager::Comma_Set(target));
    const bool reached = counted >= target;
    if (mission._transform != nullptr) {
        // Each claimable row is put on top in turn, so a full refresh leaves them in reverse array
        // order: with rows 1 and 3 of four reached, the order becomes 3, 1, 0, 2.
        if (reached) {
            mission._transform->SetAsFirstSibling();
        } else {
            mission._transform->SetAsLastSibling();
        }
    }
    // StepFill can exceed 1 once the target is passed (35 of 10 gives 3.5), so a reached step is
    // fixed at a full bar.
    SetFill(mission.bar, reached ? 1.0f : StepFill(mission, k, counted));
    SetShown(mission.rewardButton, reached);
    SetShown(mission.lockButton, !reached);
}

void MissionManager::Reward(std::int32_t type) {
    GameSystem::instance().ButtonSound();
    if (type < 0 || static_cast<std::size_t>(type) >= Missions.size()) return;
    const Mission& mission = Missions[static_cast<std::size_t>(type)];
    KeyValueStore& progress = GameStores::progress();
    const std::int32_t step = progress.GetInt(mission.rewardSaveKey);
    // A finished mission shows no claim button; a stray press has nothing to pay.
    if (step < 0 || static_cast<std::size_t>(step) >= mission.values.size()) return;

    if (progress.GetInt(mission.valueSaveKey) < mission.values[static_cast<std::size_t>(step)]) {
        WarningManager::instance().Warning("아직 조건을 달성하지 못했습니다");
        return;
    }
    // One press claims one step. With targets 10 and 30 and a counter of 35, the row stays
    // claimable after the first claim, and the second finishes it.
    progress.SetInt(mission.rewardSaveKey, step + 1);
    CurrencyManager::instance().Increase(Currency::크리스탈, kRewardCristal);
    Refresh(type);
    WarningManager::instance().Warning("보상 지급 완료");
}

std::int32_t MissionManager::FinalTarget(std::size_t index) const {
    // An index outside the board also yields 0, and the empty check must precede back(), which is
    // undefined on an empty vector.
    if (index >= Missions.size() || Missions[index].values.empty()) return 0;
    return Missions[index].values.back();
}
