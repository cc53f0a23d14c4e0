#include "app/AutoplayModes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "battle/Spawner.h"
#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/GameStores.h"
#include "core/LevelSystem.h"
#include "core/StoreKeys.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "growth/PlayerInfomation.h"
#include "scenes/BaseDefenseWindow.h"
#include "scenes/UnknownAreaWindow.h"
#include "stages/BaseDefenseManager.h"
#include "stages/StageManager.h"
#include "stages/StageType.h"
#include "stages/UnknownManager.h"

namespace {

// The base's buttons that open the two windows, the battle's return button, and the buttons of
// the windows and popups he presses.
constexpr std::string_view kUnknownAreaButton = "GoToUnknownArea";
constexpr std::string_view kBaseDefenseButton = "GoToBaseDefense";
constexpr std::string_view kBattleReturnButton = "ReturnButton";
constexpr std::string_view kAreaPrevButton = "UnknownStagePrev";
constexpr std::string_view kAreaNextButton = "UnknownStageNext";
constexpr std::string_view kBoostPrevButton = "UnknownBoostPrev";
constexpr std::string_view kBoostNextButton = "UnknownBoostNext";
constexpr std::string_view kUnknownReturnButton = "UnknownReturnPopupReturn";
constexpr std::string_view kBaseDefenseReturnButton = "BaseDefenseReturnPopupReturn";
constexpr std::string_view kCloseSuffix = "Close";

// Shots of his damage an area's zombie may take for him to go there: a mission keeps the field
// full, and a hundred of them stand between him and the boss.
constexpr double kShotsToEnterArea = 6.0;
// After failing an area he stays below it until his damage has grown by this factor.
constexpr double kRetryDamageGrowth = 1.25;
// Presses of one kind in one visit at most, so a visit never loops without end.
constexpr int kMaxPresses = 1000;

bool PressNamed(std::string_view name) {
    engine::GameObject* object = engine::Scene::Current().Find(name);
    if (object == nullptr) return false;
    engine::Button* button = object->GetComponent<engine::Button>();
    return button != nullptr && button->Click();
}

void CloseIfOpen(const engine::GameObject* window, std::string_view name) {
    if (window == nullptr || !window->activeSelf()) return;
    PressNamed(std::string(name).append(kCloseSuffix));
}

double Balance(Currency currency) { return CurrencyManager::instance().GetValue(currency); }

// The damage the character screen shows, which the next battle takes.
double PlayerDamage() {
    const PlayerInfomation& statistics = PlayerInfomation::instance();
    return statistics.statusUI.empty() ? 0.0 : statistics.statusUI.front().totalValue;
}

std::int32_t PlayerLevel() { return LevelSystem::instance().level; }

// The window shows the selected area's zombies: are they within his reach?
bool SelectedAreaWithinReach() {
    const double damage = PlayerDamage();
    return damage > 0.0 && UnknownManager::instance().zombieMaxHP / damage <= kShotsToEnterArea;
}

engine::GameObject* ResultPopup(StageType type) {
    switch (type) {
        case StageType::미확인구역: return UnknownManager::instance().returnPopup;
        case StageType::기지방어전: return BaseDefenseManager::instance().returnPopup;
        case StageType::일반: break;
    }
    return nullptr;
}

}  // namespace

bool AutoplayModes::EnterAMode() {
    // The day's defences first: they come back every day, maps only with time.
    if (EnterBaseDefense()) return true;
    return EnterUnknownArea();
}

void AutoplayModes::CloseWindows() {
    CloseIfOpen(BaseDefenseManager::instance().popup, BaseDefenseWindow::kWindow);
    const UnknownManager& unknown = UnknownManager::instance();
    CloseIfOpen(unknown.popup, UnknownAreaWindow::kWindow);
    CloseIfOpen(unknown.special_Lab, UnknownAreaWindow::kSpecialLabWindow);
}

bool AutoplayModes::InAMode(const StageManager& stages) { return stages.currentType != StageType::일반; }

bool AutoplayModes::ResultShowing() {
    const engine::GameObject* popup = ResultPopup(StageManager::instance().currentType);
    return popup != nullptr && popup->activeSelf();
}

bool AutoplayModes::MissionCleared() {
    return StageManager::instance().currentType == StageType::미확인구역 && Spawner::instance().unknownClear;
}

void AutoplayModes::Abandon() { PressNamed(kBattleReturnButton); }

void AutoplayModes::PressReturn() {
    const StageType type = StageManager::instance().currentType;
    if (type == StageType::미확인구역) PressNamed(kUnknownReturnButton);
    if (type == StageType::기지방어전) PressNamed(kBaseDefenseReturnButton);
}

void AutoplayModes::BattleEnded(bool won) {
    if (StageManager::instance().currentType != StageType::미확인구역) return;
    if (won) {
        failedArea_ = -1;
        return;
    }
    failedArea_ = UnknownManager::instance().currentStage;
    damageAtFailure_ = PlayerDamage();
}

bool AutoplayModes::EnterBaseDefense() {
    if (PlayerLevel() < BaseDefenseManager::kRequiredLevel) return false;
    // Opening the window is what starts a new server day's entries.
    if (!PressNamed(kBaseDefenseButton)) return false;
    Research();
    const std::int32_t used = GameStores::progress().GetInt(StoreKey::BaseDefenseCount, 0);
    if (used < StageManager::kBaseDefenseEntriesPerDay && PressNamed(BaseDefenseWindow::kEnterButton)) return true;
    CloseWindows();
    return false;
}

void AutoplayModes::Research() {
    const BaseDefenseManager& defense = BaseDefenseManager::instance();
    const KeyValueStore& progress = GameStores::progress();
    for (int press = 0; press < kMaxPresses; ++press) {
        const double damageCost = defense.upgradeUI[BaseDefenseManager::kDamageResearch].totalConsomeIron;
        const double speedCost = defense.upgradeUI[BaseDefenseManager::kSpeedResearch].totalConsomeIron;
        const bool speedOpen = progress.GetInt(StoreKey::TurretSpeed, 0) < BaseDefenseManager::kMaxSpeedLevel;
        const bool speed = speedOpen && speedCost < damageCost;
        const double cost = speed ? speedCost : damageCost;
        if (cost > Balance(Currency::철광석)) return;
        if (!PressNamed(speed ? BaseDefenseWindow::kSpeedButton : BaseDefenseWindow::kDamageButton)) return;
    }
}

bool AutoplayModes::EnterUnknownArea() {
    if (PlayerLevel() < UnknownManager::kRequiredLevel || Balance(Currency::주인의지도) < 1.0) return false;
    if (!PressNamed(kUnknownAreaButton)) return false;
    if (ChooseArea()) {
        ChooseBoost();
        if (PressNamed(UnknownAreaWindow::kEnterButton)) return true;
    }
    CloseWindows();
    return false;
}

bool AutoplayModes::ChooseArea() {
    const UnknownManager& unknown = UnknownManager::instance();
    std::int32_t ceiling = GameStores::progress().GetInt(StoreKey::BestUnknownStage, 0);
    if (failedArea_ >= 0 && PlayerDamage() < damageAtFailure_ * kRetryDamageGrowth) {
        ceiling = std::min(ceiling, failedArea_ - 1);
    }
    if (ceiling < 0) return false;
    for (int press = 0; press < kMaxPresses && unknown.currentStage > ceiling; ++press) {
        if (!PressNamed(kAreaPrevButton)) return false;
    }
    // Up through the unlocked areas while the next one's zombies are within his reach.
    for (int press = 0; press < kMaxPresses && unknown.currentStage < ceiling; ++press) {
        if (!PressNamed(kAreaNextButton)) return false;
        if (!SelectedAreaWithinReach()) {
            PressNamed(kAreaPrevButton);
            break;
        }
    }
    // Down again while the one selected is beyond him.
    for (int press = 0; press < kMaxPresses && unknown.currentStage > 0 && !SelectedAreaWithinReach();
         ++press) {
        if (!PressNamed(kAreaPrevButton)) return false;
    }
    return SelectedAreaWithinReach();
}

void AutoplayModes::ChooseBoost() {
    const UnknownManager& unknown = UnknownManager::instance();
    // The boost is also the entry's cost in maps: x1 costs one.
    const double maps = std::floor(Balance(Currency::주인의지도));
    const auto wanted = static_cast<std::int32_t>(std::clamp(maps - 1.0, 0.0, static_cast<double>(kMaxPresses)));
    for (int press = 0; press < kMaxPresses && unknown.rewardBoost < wanted; ++press) {
        if (!PressNamed(kBoostNextButton)) return;
    }
    for (int press = 0; press < kMaxPresses && unknown.rewardBoost > wanted; ++press) {
        if (!PressNamed(kBoostPrevButton)) return;
    }
}
