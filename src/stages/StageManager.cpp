#include "stages/StageManager.h"

#include <string>

#include "core/CurrencyManager.h"
#include "core/GameConfig.h"
#include "core/GameStores.h"
#include "core/NumberFormat.h"
#include "core/StoreKeys.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "stages/BaseDefenseManager.h"
#include "stages/UnknownManager.h"
#include "ui/GameSystem.h"
#include "ui/WarningManager.h"

namespace {

// How many stages share a tier of zombie health growth, and the tier that every stage from
// index 100 on keeps.
constexpr int kStagesPerTier = 10;
constexpr int kLastTier = 10;
// The boss's multipliers over an ordinary zombie of its stage.
constexpr double kBossDamageFactor = 15.0;
constexpr double kBossGoldFactor = 8.0;
constexpr double kBossExpFactor = 30.0;
// Only the popup shows the boss a little faster than it is: its run animation covers more ground.
constexpr float kBossShownSpeedFactor = 1.5f;

int Tier(std::int32_t stage) {
    if (stage < kStagesPerTier) return 0;
    if (stage < kStagesPerTier * kLastTier) return stage / kStagesPerTier;
    return kLastTier;
}

void SetText(engine::Text* label, const std::string& text) {
    if (label != nullptr) label->SetText(text);
}

}  // namespace

StageManager& StageManager::instance() { return engine::Scene::Current().Instance<StageManager>(); }

std::string StageManager::StageTitle(std::int32_t stageIndex) {
    return "제 " + NumberFormat::Integer(static_cast<std::int64_t>(stageIndex) + 1) + " 구역";
}

void StageManager::Awake() {
    engine::Runtime::Get().advertising().Initialize(GameConfig::Get().adGameId, false);
    currentStage = GameStores::progress().GetInt(StoreKey::Stage, 0);
    Refresh();
}

void StageManager::Refresh() {
    const double s = static_cast<double>(currentStage);
    const float sf = static_cast<float>(currentStage);
    const double k = static_cast<double>(Tier(currentStage));

    SetText(t_CurrentStage, StageTitle(currentStage));

    zombieDamage = (20.0 * s + 2.0) * (10.0 * s + 1.0);
    zombieRunSpeed = (sf + 1.0f) * 0.02f + 3.0f;
    if (currentStage < kStagesPerTier) {
        zombieMaxHP = (100.0 * s + 10.0) * (10.0 * s + 1.0) + 100.0;
        zombieTakeGold = (50.0 * s + 20.0) * (s + 1.0);
    } else {
        zombieTakeGold = (5.0 * s + 500.0) * (s + 1.0);
        zombieMaxHP = (100.0 * s + 10.0) * (10.0 * s + 1.0) * (k * s + 1.0) + 100.0;
    }
    zombieTakeExp = s + 1.0;

    bossDamage = (20.0 * s + 2.0) * (10.0 * s + 1.0) * kBossDamageFactor;
    bossRunSpeed = (sf + 1.0f) * 0.01f + 3.0f;
    if (currentStage < kStagesPerTier) {
        bossMaxHP = ((100.0 * s + 10.0) * (10.0 * s + 1.0) + 100.0) * 10.0;
        bossTakeGold = (50.0 * s + 20.0) * (s + 1.0) * kBossGoldFactor;
    } else {
        bossTakeGold = (5.0 * s + 500.0) * (s + 1.0) * kBossGoldFactor;
        bossMaxHP = ((100.0 * s + 10.0) * (10.0 * s + 1.0) * (k * s + 1.0) + 100.0) * (10.0 + 2.0 * k);
    }
    bossTakeExp = (s + 1.0) * kBossExpFactor;
}

void StageManager::StageInfomation() {
    const auto display = [](double value) { return CurrencyManager::ToCurrencyString(value); };
    SetText(t_Info_Title, StageTitle(currentStage));

    SetText(zombie_Info.t_MaxHp, "생명력 : " + display(zombieMaxHP));
    SetText(zombie_Info.t_Damage, "공격력 : " + display(zombieDamage));
    SetText(zombie_Info.t_RunSpeed, "이동 속도 : " + NumberFormat::Fixed(zombieRunSpeed, 1));
    SetText(zombie_Info.t_TakeGold, "처치 골드 : " + display(zombieTakeGold));
    SetText(zombie_Info.t_TakeExp, "처치 경험치 : " + display(zombieTakeExp));

    SetText(boss_Info.t_MaxHp, "생명력 : " + display(bossMaxHP));
    SetText(boss_Info.t_Damage, "공격력 : " + display(bossDamage));
    SetText(boss_Info.t_RunSpeed, "이동 속도 : " + NumberFormat::Fixed(bossRunSpeed * kBossShownSpeedFactor, 1));
    SetText(boss_Info.t_TakeGold, "처치 골드 : " + display(bossTakeGold));
    SetText(boss_Info.t_TakeExp, "처치 경험치 : " + display(bossTakeExp));

    if (info_Popup != nullptr) info_Popup->SetActive(true);
}

void StageManager::PrevButton() {
    GameSystem::instance().ButtonSound();
    if (currentStage <= 0) return;
    --currentStage;
    Refresh();
    if (info_Popup != nullptr && info_Popup->activeSelf()) StageInfomation();
}

void StageManager::NextButton() {
    GameSystem::instance().ButtonSound();
    const std::int32_t bestStage = GameStores::progress().GetInt(StoreKey::BestStage, 0);
    if (currentStage < bestStage) {
        ++currentStage;
        Refresh();
        if (info_Popup != nullptr && info_Popup->activeSelf()) StageInfomation();
        return;
    }
    WarningManager::instance().Warning("제" + NumberFormat::Integer(static_cast<std::int64_t>(bestStage) + 1) +
                                       "구역의 보스를 처치해야합니다");
}

void StageManager::ReturnToBase_Popup(std::int32_t type) {
    // The other modes have popups of their own, whatever brought the player here.
    if (currentType == StageType::미확인구역) {
        UnknownManager::instance().ReturnToBase_Popup(2);
        return;
    }
    if (currentType == StageType::기지방어전) {
        BaseDefenseManager::instance().ReturnToBase_Popup(1);
        return;
    }
    if (type == 1) {
        SetText(t_ReturnTitle, "임무를 중단하고 베이스로 복귀하시겠습니까?");
        if (returnCloseButton != nullptr) returnCloseButton->SetActive(true);
    } else if (type == 0) {
        // A dead player cannot go on: no close button.
        SetText(t_ReturnTitle, "부상을 당해 베이스로 복귀합니다");
        if (returnCloseButton != nullptr) returnCloseButton->SetActive(false);
    }
    SetText(t_ReturnGold, CurrencyManager::ToCurrencyString(total_TakeGold));
    SetText(t_ReturnBlood, CurrencyManager::ToCurrencyString(total_TakeBlood));
    SetText(t_ReturnInsignia, CurrencyManager::ToCurrencyString(total_TakeInsignia));
    SetText(t_ReturMap, CurrencyManager::ToCurrencyString(total_TakeMap));
    if (returnPopup != nullptr) returnPopup->SetActive(true);
}
