#include "stages/UnknownManager.h"

#include "battle/Spawner.h"
#include "core/CurrencyManager.h"
#include "core/GameStores.h"
#include "core/LevelSystem.h"
#include "core/NumberFormat.h"
#include "core/StoreKeys.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "ui/GameSystem.h"
#include "ui/ScreenRefs.h"
#include "ui/WarningManager.h"

namespace {

using screen::SetShown;
using screen::SetText;

// An area's numbers grow with its 0-based index s through its depth 30·s + 11: a zombie has
// (300·s + 10) × depth² + 100 health and hits for (60·s + 2) × depth, so each area is far
// stronger than the normal stage of the same number.
constexpr std::int32_t kDepthPerStage = 30;
constexpr std::int32_t kFirstDepth = 11;
constexpr double kHealthPerStage = 300.0;
constexpr double kFirstHealth = 10.0;
constexpr double kZombieHealthFloor = 100.0;  // added to a zombie's health, not to the boss's
constexpr double kDamagePerStage = 60.0;
constexpr double kFirstDamage = 2.0;
// Run speeds in units per second: 3 plus a share of the depth, the boss's share half a zombie's.
constexpr float kBaseRunSpeed = 3.0f;
constexpr float kZombieSpeedPerDepth = 0.02f;
constexpr float kBossSpeedPerDepth = 0.01f;
// A zombie pays 1000 blood samples and as much condensed force per area number (index + 1), plus
// 1000, times the boost; the boss's insignia are 10 per area number plus 10, times the boost.
constexpr double kRewardPerArea = 1000.0;
constexpr double kFirstReward = 1000.0;
constexpr double kInsigniaPerArea = 10.0;
constexpr double kFirstInsignia = 10.0;
// The boss against a zombie of its area.
constexpr double kBossHealthFactor = 30.0;
constexpr double kBossDamageFactor = 15.0;
constexpr double kBossRewardFactor = 30.0;
// Only the window shows the boss a little faster than it is: its run animation covers more ground.
constexpr float kBossShownSpeedFactor = 1.5f;
constexpr int kSpeedDecimals = 1;

std::string AreaNumber(std::int32_t stageIndex) {
    return NumberFormat::Integer(static_cast<std::int64_t>(stageIndex) + 1);
}

std::string Display(double value) { return CurrencyManager::ToCurrencyString(value); }

bool LevelReached() { return LevelSystem::instance().level >= UnknownManager::kRequiredLevel; }

}  // namespace

EnemyRecord UnknownManager::Record(bool boss) const {
    if (boss) {
        return {.maxHp = bossMaxHP, .damage = bossDamage, .runSpeed = bossRunSpeed, .takeBlood = bossTakeBlood,
                .takeForce = bossTakeForce, .takeInsignia = bossTakeInsignia};
    }
    return {.maxHp = zombieMaxHP, .damage = zombieDamage, .runSpeed = zombieRunSpeed, .takeBlood = zombieTakeBlood,
            .takeForce = zombieTakeForce};
}

UnknownManager& UnknownManager::instance() { return engine::Scene::Current().Instance<UnknownManager>(); }

std::string UnknownManager::AreaTitle(std::int32_t stageIndex) { return "미확인 제 " + AreaNumber(stageIndex) + " 구역"; }

void UnknownManager::Awake() {
    currentStage = GameStores::progress().GetInt(StoreKey::UnknownStage, 0);
    Refresh();
}

void UnknownManager::PopupOn() {
    GameSystem::instance().ButtonSound();
    if (!LevelReached()) {
        WarningManager::instance().Warning("미확인 구역은 레벨 20부터 이용 가능합니다");
        return;
    }
    SetShown(popup, true);
    SetShown(character_Info, true);
    StageInfomation();
}

void UnknownManager::SpecialLabOn() {
    GameSystem::instance().ButtonSound();
    if (!LevelReached()) {
        WarningManager::instance().Warning("특수연구소는 레벨 20부터 이용 가능합니다");
        return;
    }
    SetShown(special_Lab, true);
    SetShown(character_Info, true);
}

void UnknownManager::Refresh() {
    const double u = static_cast<double>(currentStage);
    const std::int32_t depth = kDepthPerStage * currentStage + kFirstDepth;
    const double d = static_cast<double>(depth);
    const double b = static_cast<double>(rewardBoost) + 1.0;

    SetText(t_AreaStage, AreaTitle(currentStage));

    const double health = (kHealthPerStage * u + kFirstHealth) * d * d;
    const double damage = (kDamagePerStage * u + kFirstDamage) * d;
    const double reward = ((u + 1.0) * kRewardPerArea + kFirstReward) * b;

    zombieMaxHP = health + kZombieHealthFloor;
    zombieDamage = damage;
    zombieRunSpeed = static_cast<float>(depth) * kZombieSpeedPerDepth + kBaseRunSpeed;
    zombieTakeBlood = reward;
    zombieTakeForce = reward;

    bossMaxHP = health * kBossHealthFactor;
    bossDamage = damage * kBossDamageFactor;
    bossRunSpeed = static_cast<float>(depth) * kBossSpeedPerDepth + kBaseRunSpeed;
    bossTakeBlood = reward * kBossRewardFactor;
    bossTakeForce = reward * kBossRewardFactor;
    bossTakeInsignia = ((u + 1.0) * kInsigniaPerArea + kFirstInsignia) * b;
}

void UnknownManager::StageInfomation() {
    SetText(Spawner::instance().t_UnknownTitle, AreaTitle(currentStage) + " 미션 현황");
    SetText(t_Title, AreaTitle(currentStage));

    SetText(zombie_Info.t_MaxHp, "생명력 : " + Display(zombieMaxHP));
    SetText(zombie_Info.t_Damage, "공격력 : " + Display(zombieDamage));
    SetText(zombie_Info.t_RunSpeed, "이동 속도 : " + NumberFormat::Fixed(zombieRunSpeed, kSpeedDecimals));
    SetText(zombie_Info.t_TakeBlood, Display(zombieTakeBlood));
    SetText(zombie_Info.t_TakeForce, Display(zombieTakeForce));

    SetText(boss_Info.t_MaxHp, "생명력 : " + Display(bossMaxHP));
    SetText(boss_Info.t_Damage, "공격력 : " + Display(bossDamage));
    SetText(boss_Info.t_RunSpeed,
            "이동 속도 : " + NumberFormat::Fixed(bossRunSpeed * kBossShownSpeedFactor, kSpeedDecimals));
    SetText(boss_Info.t_TakeBlood, Display(bossTakeBlood));
    SetText(boss_Info.t_TakeForce, Display(bossTakeForce));
    SetText(boss_Info.t_TakeInsignia, Display(bossTakeInsignia));

    const std::string multiplier = NumberFormat::Integer(static_cast<std::int64_t>(rewardBoost) + 1);
    SetText(t_Boost, "x" + multiplier);
    SetText(t_ConsomeMap, multiplier);
}

void UnknownManager::PrevButton() {
    GameSystem::instance().ButtonSound();
    if (currentStage <= 0) return;
    --currentStage;
    Refresh();
    StageInfomation();
}

void UnknownManager::NextButton() {
    GameSystem::instance().ButtonSound();
    const std::int32_t best = GameStores::progress().GetInt(StoreKey::BestUnknownStage, 0);
    if (currentStage < best) {
        ++currentStage;
        Refresh();
        StageInfomation();
        return;
    }
    WarningManager::instance().Warning("미확인 제" + AreaNumber(best) + "구역의 임무를 클리어 해야합니다");
}

void UnknownManager::RewardPrevButton() {
    GameSystem::instance().ButtonSound();
    if (rewardBoost <= 0) return;
    --rewardBoost;
    Refresh();
    StageInfomation();
}

void UnknownManager::RewardNextButton() {
    GameSystem::instance().ButtonSound();
    // No cap of its own: the entry refuses a boost whose maps the player cannot pay.
    ++rewardBoost;
    Refresh();
    StageInfomation();
}

void UnknownManager::ReturnToBase_Popup(std::int32_t type) {
    const std::string area = AreaNumber(currentStage);
    if (type == 2) {
        SetText(t_ReturnTitle, "임무를 포기하고 베이스로 복귀하시겠습니까?");
        SetShown(returnButton, true);
    } else if (type == 1) {
        SetText(t_ReturnTitle, "미확인 제 " + area + "구역 소탕 임무를 성공했습니다");
        SetShown(returnButton, false);
    } else if (type == 0) {
        SetText(t_ReturnTitle, "미확인 제 " + area + "구역 소탕 임무를 실패했습니다");
        SetShown(returnButton, false);
    }
    SetText(t_ReturnForce, Display(total_TakeForce));
    SetText(t_ReturnBlood, Display(total_TakeBlood));
    SetText(t_ReturnInsignia, Display(total_TakeInsignia));
    SetShown(returnPopup, true);
}
