#include "stages/StageManager.h"

#include <string>

#include "battle/PlayerController.h"
#include "battle/SoftBar.h"
#include "battle/SoldierController.h"
#include "battle/Spawner.h"
#include "battle/TurretController.h"
#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/GameConfig.h"
#include "core/GameStores.h"
#include "core/NumberFormat.h"
#include "core/StoreKeys.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "growth/PlayerInfomation.h"
#include "growth/SoldierLab.h"
#include "settings/SaveMode.h"
#include "stages/BaseDefenseManager.h"
#include "stages/UnknownManager.h"
#include "ui/GameSystem.h"
#include "ui/RewardedAdvertisement.h"
#include "ui/ScreenRefs.h"
#include "ui/WarningController.h"
#include "ui/WarningManager.h"

namespace {

using screen::SetText;
using screen::SetShown;
using screen::Switch;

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

// Where the adjutant waits at the base, beside the player at the origin.
constexpr glm::vec3 kAdjutantHome{1.2f, 0.0f, -1.2f};

// The music follows the battle only while the player has it on; switched off, its volume is the
// settings screen's alone.
bool MusicOn() { return GameStores::settings().GetInt(SettingKey::BGMSetting, 0) == 0; }

void SetMusicVolume(engine::AudioSource* bgm, float volume) {
    if (bgm != nullptr && MusicOn()) bgm->SetVolume(volume);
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

EnemyRecord StageManager::Record(bool boss) const {
    if (boss) {
        return {.maxHp = bossMaxHP, .damage = bossDamage, .runSpeed = bossRunSpeed, .takeGold = bossTakeGold,
                .takeExp = bossTakeExp};
    }
    return {.maxHp = zombieMaxHP, .damage = zombieDamage, .runSpeed = zombieRunSpeed, .takeGold = zombieTakeGold,
            .takeExp = zombieTakeExp};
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

    SetShown(info_Popup, true);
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
        SetShown(returnCloseButton, true);
    } else if (type == 0) {
        // A dead player cannot go on: no close button.
        SetText(t_ReturnTitle, "부상을 당해 베이스로 복귀합니다");
        SetShown(returnCloseButton, false);
    }
    SetText(t_ReturnGold, CurrencyManager::ToCurrencyString(total_TakeGold));
    SetText(t_ReturnBlood, CurrencyManager::ToCurrencyString(total_TakeBlood));
    SetText(t_ReturnInsignia, CurrencyManager::ToCurrencyString(total_TakeInsignia));
    SetText(t_ReturMap, CurrencyManager::ToCurrencyString(total_TakeMap));
    SetShown(returnPopup, true);
}

void StageManager::GoToWar() {
    GameSystem::instance().ButtonSound();
    if (InTransition()) return;
    StartEntry(StageType::일반);
}

void StageManager::GoToUnknwonArea() {
    GameSystem::instance().ButtonSound();
    // A second press while the first entry is on its way pays nothing and enters nothing.
    if (InTransition()) return;
    // A boosted mission costs one more map per boost level.
    const double maps = static_cast<double>(UnknownManager::instance().rewardBoost) + 1.0;
    if (CurrencyManager::instance().Decrease(Currency::주인의지도, maps)) {
        StartEntry(StageType::미확인구역);
    } else {
        WarningManager::instance().Warning("주인의 지도가 부족합니다");
    }
}

void StageManager::GoToBaseDefense() {
    GameSystem::instance().ButtonSound();
    // A second press while the first entry is on its way uses no second entry of the day.
    if (InTransition()) return;
    if (GameStores::progress().GetInt(StoreKey::BaseDefenseCount, 0) >= kBaseDefenseEntriesPerDay) {
        WarningManager::instance().Warning("일일 입장 횟수를 모두 사용했습니다");
        return;
    }
    StartEntry(StageType::기지방어전);
}

engine::Routine StageManager::_GoToWar(StageType type) {
    currentType = type;
    SaveMode& saveMode = SaveMode::instance();
    saveMode.inLobby = false;
    saveMode.TimeCountStart();
    SetMusicVolume(bgm, kBattleMusicVolume);
    PlayerInfomation& statistics = PlayerInfomation::instance();
    statistics.SetPlayerStatus();
    if (statistics.soldierLab != nullptr) statistics.soldierLab->StatusRefresh();
    PlayerController& player = PlayerController::instance();
    if (player.soldier != nullptr) player.soldier->Initialize();

    engine::GameObject* turret = player.turret != nullptr ? &player.turret->gameObject() : nullptr;
    BaseDefenseManager& defense = BaseDefenseManager::instance();
    Spawner& spawner = Spawner::instance();
    KeyValueStore& progress = GameStores::progress();
    switch (type) {
        case StageType::기지방어전: {
            SetShown(turret, true);
            defense.SetTurret();
            SetShown(defense.map, true);
            // The defence is fought from a fixed view of the base.
            GameSystem::instance().CameraFollowOff();
            // Counted at entry: an abandoned defence uses up the day's entry too.
            progress.SetInt(StoreKey::BaseDefenseCount, progress.GetInt(StoreKey::BaseDefenseCount, 0) + 1);
            SetText(defense.t_MissionTitle, "1 웨이브");
            defense.currentWave = 0;
            defense.Refresh();
            defense.MissionRefresh();
            spawner.MissionOff();
            spawner.BaseDefSpawn();
            break;
        }
        case StageType::미확인구역:
            SetShown(turret, false);
            SetShown(defense.map, false);
            progress.SetInt(StoreKey::UnknownStage, UnknownManager::instance().currentStage);
            spawner.MissionOff();
            spawner.UnknownMissionRefresh();
            break;
        case StageType::일반:
            SetShown(turret, false);
            SetShown(defense.map, false);
            progress.SetInt(StoreKey::Stage, currentStage);
            spawner.MissionOn();
            break;
    }

    SetShown(baseFromFade, true);
    co_await engine::Wait(kTransitionHalf);

    if (type == StageType::미확인구역) {
        SetShown(unknownPopup, false);
        SetShown(CharacterInfoPopup, false);
    }
    Switch(GameSystem::instance().mainCam, true);
    Switch(baseCanvas, false);
    Switch(battleCanvas, true);
    Switch(ControllerCavas, true);
    SetShown(baseFromFade, false);
    SetShown(battleToFade, true);
    SetShown(pausePopup, false);
    co_await engine::Wait(kTransitionHalf);

    SetShown(battleToFade, false);
    GameSystem::instance().UnPause();
    if (GameStores::progress().GetInt(StoreKey::attackpotion_auto, 0) > 0) player.DamageX2();
}

void StageManager::ReturnToBase() {
    GameSystem::instance().ButtonSound();
    // Without advertisements the bonus is granted at once, whichever button was pressed.
    if (GameStores::progress().GetInt(StoreKey::ad_remove, 0) > 0) {
        ReturnToBase_AD();
        return;
    }
    ClearTotals();
    StartReturn();
}

void StageManager::ReturnToBase_AD() {
    GameSystem::instance().ButtonSound();
    if (GameStores::progress().GetInt(StoreKey::ad_remove, 0) > 0 && currentType == StageType::일반) {
        CurrencyManager& ledger = CurrencyManager::instance();
        ledger.Increase(Currency::골드, total_TakeGold);
        ledger.Increase(Currency::혈액샘플, total_TakeBlood);
        ledger.Increase(Currency::응축된힘, total_TakeInsignia);
        ledger.Increase(Currency::주인의지도, total_TakeMap);
        ClearTotals();
        StartReturn();
        WarningManager::instance().Warning("추가 보상이 자동 지급 되었습니다");
        return;
    }
    RewardedAdvertisement::Show(watchingAds, [this](engine::ShowResult result) { RewardAds(result); });
}

void StageManager::RewardAds(engine::ShowResult result) {
    watchingAds = false;
    if (result != engine::ShowResult::Finished) return;
    // The video doubles gold and blood samples only: condensed force and maps are rarer drops.
    CurrencyManager& ledger = CurrencyManager::instance();
    ledger.Increase(Currency::골드, total_TakeGold);
    ledger.Increase(Currency::혈액샘플, total_TakeBlood);
    ClearTotals();
    StartReturn();
    WarningController::instance().Alert("추가 지급이 완료되었습니다");
}

void StageManager::UnknownReturnToBase() {
    GameSystem::instance().ButtonSound();
    // Everything was credited during the mission; no bonus exists for it.
    UnknownManager& unknown = UnknownManager::instance();
    unknown.total_TakeBlood = 0;
    unknown.total_TakeForce = 0;
    unknown.total_TakeInsignia = 0;
    StartReturn();
}

void StageManager::BaseDefenseToBase() {
    GameSystem::instance().ButtonSound();
    // Everything was credited during the defence; no bonus exists for it.
    BaseDefenseManager& defense = BaseDefenseManager::instance();
    defense.total_TakeIron = 0;
    defense.total_TakeMap = 0;
    defense.total_TakeCristal = 0;
    StartReturn();
}

engine::Routine StageManager::_ReturnToBase() {
    EndBattleSequences();
    Spawner& spawner = Spawner::instance();
    if (currentType == StageType::미확인구역) {
        spawner.unknownZombieCount = 0;
        spawner.unknownBossCount = 0;
        spawner.unknownSubClear = false;
        spawner.unknownClear = false;
    } else if (currentType == StageType::일반 && info_Popup != nullptr && info_Popup->activeSelf()) {
        StageInfomation();
    }

    SaveMode& saveMode = SaveMode::instance();
    saveMode.inLobby = true;
    saveMode.TimeCountStop();
    PlayerController& player = PlayerController::instance();
    player.StopHealing();
    GameSystem::instance().Pause();
    SetShown(battleFromFade, true);
    co_await engine::Wait(kTransitionHalf);

    if (currentType == StageType::기지방어전) {
        BaseDefenseManager& defense = BaseDefenseManager::instance();
        defense.zombieCount = 0;
        if (spawner.bossHpBar != nullptr) spawner.bossHpBar->gameObject().SetActive(false);
        defense.UIRefresh();
        GameSystem::instance().CameraFollowOn();
    }

    player.transform().SetPosition(glm::vec3(0.0f));
    if (player.soldier != nullptr) player.soldier->transform().SetPosition(kAdjutantHome);
    player.DamageX2_Stop();
    SetMusicVolume(bgm, kBaseMusicVolume);
    if (saveMode.saveMode) saveMode.SaveModeOff();
    if (spawner.boss) {
        spawner.BossClose();
    } else {
        spawner.RemoveAll();
    }
    player.death = false;

    Switch(GameSystem::instance().mainCam, false);
    Switch(baseCanvas, true);
    Switch(battleCanvas, false);
    Switch(ControllerCavas, false);
    SetShown(pausePopup, false);
    SetShown(returnPopup, false);
    SetShown(UnknownManager::instance().returnPopup, false);
    SetShown(BaseDefenseManager::instance().returnPopup, false);
    SetShown(battleFromFade, false);
    SetShown(baseToFade, true);
    co_await engine::Wait(kTransitionHalf);

    SetShown(baseToFade, false);
}

void StageManager::ClearTotals() {
    total_TakeGold = 0;
    total_TakeBlood = 0;
    total_TakeInsignia = 0;
    total_TakeMap = 0;
}

bool StageManager::InTransition() const { return IsRunning(entry_) || IsRunning(return_); }

void StageManager::StartEntry(StageType type) { entry_ = StartRoutine(_GoToWar(type)); }

void StageManager::StartReturn() {
    // One return at a time: a second press while the base comes back changes nothing.
    if (IsRunning(return_)) return;
    return_ = StartRoutine(_ReturnToBase());
}

void StageManager::EndBattleSequences() {
    // A return pressed while the entry was still on its way: the entry never finishes, so it
    // neither lifts the pause at the base nor starts the potion, and its fades go with it.
    if (IsRunning(entry_)) {
        StopRoutine(entry_);
        SetShown(baseFromFade, false);
        SetShown(battleToFade, false);
    }
    // The player's routines belong to the battle: the death popup still to open and the potion's
    // countdown (whose display the return clears below).
    PlayerController::instance().StopAllRoutines();
    Spawner::instance().StopSequences();
    BaseDefenseManager::instance().StopWaves();
}
