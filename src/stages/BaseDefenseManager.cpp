/*
 * Runs the base-defence mode from stored progress at the base and from a small wave state machine
 * in battle. Waves advance by calls from outside: zombieKill counts up to the twentieth kill and
 * schedules the boss, then BossClear pays, moves to the next wave, recomputes the statistics and
 * schedules its zombies. Record hands those statistics to whoever places an enemy, so Refresh must
 * have run for the current wave before a spawn. Research levels live in the progress store; each
 * panel caches the price of its next level, and the level-up methods spend that cached price.
 */
#include "stages/BaseDefenseManager.h"

#include <cmath>
#include <optional>
#include <string>

#include "battle/PlayerController.h"
#include "battle/SoftBar.h"
#include "battle/Spawner.h"
#include "battle/TurretController.h"
#include "battle/WeaponController.h"
#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/GameStores.h"
#include "core/LevelSystem.h"
#include "core/NumberFormat.h"
#include "core/StoreKeys.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "server/ServerTimeManager.h"
#include "stages/StageManager.h"
#include "ui/GameSystem.h"
#include "ui/ScreenRefs.h"
#include "ui/WarningManager.h"

namespace {

using screen::SetShown;
using screen::SetText;

// The turret's research: its damage is a share of the player's (5.5% at level 0, half a percent
// more per level) and its fire rate rises by 0.02 per level from 1.02.
constexpr float kTurretDamageBase = 0.05f;
constexpr float kTurretDamagePerLevel = 0.005f;
constexpr float kTurretSpeedBase = 1.0f;
constexpr float kTurretSpeedPerLevel = 0.02f;
// The damage panel shows the same share in percent.
constexpr float kShownDamagePercentBase = 5.0f;
constexpr float kShownDamagePercentPerLevel = 0.5f;
constexpr int kResearchDecimals = 2;

constexpr const char kHighlightOpen[] = "<color=#F3CE94>";
constexpr const char kHighlightClose[] = "</color>";
// Invoke and CancelInvoke find a pending spawn by these names, so scheduling and StopWaves must
// use the same ones.
constexpr const char kBossSpawnKey[] = "BossSpawn";
constexpr const char kZombieSpawnKey[] = "ZombieSpawn";

// Waves are counted from 0 inside and shown from 1.
std::string WaveNumber(std::int64_t waveIndex) { return NumberFormat::Integer(waveIndex + 1); }

// The share of the player's damage at research step k (the level + 1), in percent.
std::string DamagePercent(std::int32_t k) {
    return NumberFormat::Fixed(static_cast<float>(k) * kShownDamagePercentPerLevel + kShownDamagePercentBase,
                               kResearchDecimals);
}

// The turret's fire rate at research step k (the level + 1).
float FireRate(std::int32_t k) { return static_cast<float>(k) * kTurretSpeedPerLevel + kTurretSpeedBase; }

// An index other than the damage research is taken as the fire-rate one, so a third research would
// need its own case here.
const char* ResearchKey(std::size_t index) {
    return index == BaseDefenseManager::kDamageResearch ? StoreKey::TurretDamage : StoreKey::TurretSpeed;
}

bool LevelReached() { return LevelSystem::instance().level >= BaseDefenseManager::kRequiredLevel; }

}  // namespace

BaseDefenseManager& BaseDefenseManager::instance() { return engine::Scene::Current().Instance<BaseDefenseManager>(); }

// Base defence pays iron by the wave number alone, so every reward of the record stays 0.
EnemyRecord BaseDefenseManager::Record(bool boss) const {
    // Copies what Refresh last computed; before its first run these fields are still 0.
    if (boss) return {.maxHp = bossMaxHP, .damage = bossDamage, .runSpeed = bossRunSpeed};
    return {.maxHp = zombieMaxHP, .damage = zombieDamage, .runSpeed = zombieRunSpeed};
}

// The panels are filled below level 50 too, because the level-up methods read their price from
// them. The last call covers the player for whom TimeInit, which also writes the window's texts,
// was skipped.
void BaseDefenseManager::Start() {
    if (LevelReached()) TimeInit();
    for (std::size_t i = 0; i < kResearchCount; ++i) ResearchRefresh(i);
    UIRefresh();
}

void BaseDefenseManager::PopupOn() {
    GameSystem::instance().ButtonSound();
    if (!LevelReached()) {
        WarningManager::instance().Warning("기지 방어전은 레벨 50부터 이용 가능합니다");
        return;
    }
    // Checked at each opening, so a day that changed while the game was running is noticed without
    // a restart.
    TimeInit();
    SetShown(popup, true);
}

void BaseDefenseManager::TimeInit() {
    const LocalDateTime today = ServerTimeManager::instance().GetServerTimeToday();
    // Without a day confirmed by the server (the zero date) nothing is known about the day, so
    // the entries stay as they are: going offline must never hand out a new day's entries.
    if (today == LocalDateTime{}) {
        UIRefresh();
        return;
    }
    KeyValueStore& progress = GameStores::progress();
    const std::string todayText = NumberFormat::FormatDateTime(today);
    std::optional<LocalDateTime> saved;
    // A missing day and an unreadable one both leave `saved` empty and start the count today; the
    // second also leaves a warning in the log.
    if (progress.HasKey(StoreKey::BaseDefenseTIme)) {
        saved = NumberFormat::ParseDateTime(progress.GetString(StoreKey::BaseDefenseTIme, ""));
        if (!saved) engine::Log::Warning("base defence: the stored day of the last reset is unreadable; it starts today");
    }
    if (!saved) {
        progress.SetInt(StoreKey::BaseDefenseCount, 0);
        progress.SetString(StoreKey::BaseDefenseTIme, todayText);
        progress.Save();
        saved = today;
    }
    // The stored text may carry a time of day, so just its date part is compared with the server's
    // day.
    if (NumberFormat::DatePart(*saved) != today) {
        engine::Log::Info("기지 방어전 횟수 초기화");
        progress.SetInt(StoreKey::BaseDefenseCount, 0);
        progress.SetString(StoreKey::BaseDefenseTIme, todayText);
        progress.Save();
    }
    UIRefresh();
}

void BaseDefenseManager::UIRefresh() {
    const KeyValueStore& progress = GameStores::progress();
    // The stored best is a wave number counted from 1, which leaves 0 free to mean that no wave
    // has been cleared.
    const std::int32_t best = progress.GetInt(StoreKey::BestBaseDefense, 0);
    SetText(t_BestWave, best <= 0 ? std::string("클리어 기록 없음") : NumberFormat::Integer(best) + " 웨이브");
    SetText(t_CountofDay, NumberFormat::Integer(progress.GetInt(StoreKey::BaseDefenseCount, 0)) + " / " +
                              NumberFormat::Integer(StageManager::kBaseDefenseEntriesPerDay));
}

// Stores the price as well as showing it, so it must run after each change of level; otherwise the
// next press would pay the old price. At level 2 the title says Lv.3 and the price is 3 * 3 * 3 =
// 27.
void BaseDefenseManager::ResearchRefresh(std::size_t index) {
    UpgradeUI& panel = upgradeUI[index];
    const std::int32_t level = GameStores::progress().GetInt(ResearchKey(index), 0);
    const std::string step = NumberFormat::Integer(static_cast<std::int64_t>(level) + 1);
    // Each level costs the cube of its number in iron: 1, 8, 27, 64, ...
    const double next = static_cast<double>(level) + 1.0;
    panel.totalConsomeIron = next * next * next;
    SetText(panel.t_ConsomeIron, CurrencyManager::ToCurrencyString(panel.totalConsomeIron));
    if (index == kDamageResearch) {
        SetText(panel.t_Title, "Lv." + step + " 터렛 데미지 연구");
        // Step k is the level + 1, so level 0 already shows 5.5% and offers 6% next. The fire rate
        // below works the same way, from 1.02 to 1.04.
        SetText(panel.t_CurrentLevel, "현재 레벨 : 플레이어 데미지의 " + DamagePercent(level + 1) + "%");
        SetText(panel.t_NextLevel, std::string("다음 레벨 : 플레이어 데미지의 ") + kHighlightOpen +
                                       DamagePercent(level + 2) + "%" + kHighlightClose);
    } else {
        SetText(panel.t_Title, "Lv." + step + " 터렛 사격속도 연구");
        SetText(panel.t_CurrentLevel, "현재 레벨 : " + NumberFormat::Fixed(FireRate(level + 1), kResearchDecimals));
        SetText(panel.t_NextLevel, std::string("다음 레벨 : ") + kHighlightOpen +
                                       NumberFormat::Fixed(FireRate(level + 2), kResearchDecimals) + kHighlightClose);
    }
}

void BaseDefenseManager::DamageLevelUp() {
    GameSystem::instance().ButtonSound();
    // The iron is taken before the level is raised, so a refused payment leaves the level
    // unchanged.
    if (!CurrencyManager::instance().Decrease(Currency::철광석, upgradeUI[kDamageResearch].totalConsomeIron)) {
        WarningManager::instance().Warning("철광석이 부족합니다");
        return;
    }
    KeyValueStore& progress = GameStores::progress();
    progress.SetInt(StoreKey::TurretDamage, progress.GetInt(StoreKey::TurretDamage, 0) + 1);
    ResearchRefresh(kDamageResearch);
}

void BaseDefenseManager::SpeedLevelUp() {
    GameSystem::instance().ButtonSound();
    KeyValueStore& progress = GameStores::progress();
    const std::int32_t level = progress.GetInt(StoreKey::TurretSpeed, 0);
    // Tested before the payment, so no iron is spent at the cap. The last purchase goes from level
    // 899 to 900, which gives a rate of 901 * 0.02 + 1 = 19.02.
    if (level >= kMaxSpeedLevel) {
        WarningManager::instance().Warning("이미 최대 레벨입니다");
        return;
    }
    if (!CurrencyManager::instance().Decrease(Currency::철광석, upgradeUI[kSpeedResearch].totalConsomeIron)) {
        WarningManager::instance().Warning("철광석이 부족합니다");
        return;
    }
    progress.SetInt(StoreKey::TurretSpeed, level + 1);
    ResearchRefresh(kSpeedResearch);
}

// Takes the player's damage as it stands at the call, so it has to run after the player's weapon
// has its final value. Without a turret nothing happens; without one of the two weapons the damage
// stays as it was, but the fire rate is still set.
void BaseDefenseManager::SetTurret() {
    PlayerController& player = PlayerController::instance();
    TurretController* turret = player.turret;
    if (turret == nullptr) return;
    const KeyValueStore& progress = GameStores::progress();
    if (turret->weapon != nullptr && player.weapon != nullptr) {
        const float level = static_cast<float>(progress.GetInt(StoreKey::TurretDamage, 0) + 1);
        // At research level 9 the share is 10 * 0.005 + 0.05 = 0.1, so a player damage of 1000
        // gives the turret 100.
        const float share = level * kTurretDamagePerLevel + kTurretDamageBase;
        // Rounded half to even, as the player's own damage is.
        turret->weapon->damage = std::nearbyint(player.weapon->damage * static_cast<double>(share));
    }
    turret->attackSpeed = FireRate(progress.GetInt(StoreKey::TurretSpeed, 0) + 1);
    // The last defence's target went back to the pool with the field; the new wave brings new ones.
    turret->Initialize();
}

// Derives all six statistics from currentWave, so it must follow each change of it. Wave 0 has a
// span of 31: a zombie gets 10 * 31 * 31 + 100 = 9710 health, 62 damage and speed 3.62, and the
// boss 480500, 930 and 3.31. Health grows with the cube of the wave and damage with its square,
// while speed rises in a straight line.
void BaseDefenseManager::Refresh() {
    const double w = static_cast<double>(currentWave);
    const std::int32_t m = 50 * currentWave + 31;
    const double span = 50.0 * w + 31.0;
    zombieMaxHP = (500.0 * w + 10.0) * span * span + 100.0;
    zombieDamage = (100.0 * w + 2.0) * span;
    zombieRunSpeed = static_cast<float>(m) * 0.02f + 3.0f;
    bossMaxHP = (500.0 * w + 10.0) * span * span * 50.0;
    bossDamage = (100.0 * w + 2.0) * span * 15.0;
    bossRunSpeed = static_cast<float>(m) * 0.01f + 3.0f;
}

void BaseDefenseManager::MissionRefresh() {
    // The texts spell out 20 themselves, so they have to be changed together with kWaveZombies.
    if (zombieCount >= kWaveZombies) {
        SetShown(ZombieCheckMark, true);
        SetText(t_ZombieCount, "좀비 처치 ( 20/20 )");
    } else {
        SetShown(ZombieCheckMark, false);
        SetText(t_ZombieCount, "좀비 처치 ( " + NumberFormat::Integer(zombieCount) + "/20 )");
    }
}

void BaseDefenseManager::zombieKill() {
    ++zombieCount;
    MissionRefresh();
    // The panel is rewritten before the reset, and the reset lets the next wave count from 0
    // again.
    if (zombieCount >= kWaveZombies) {
        // Reset without a rewrite: the panel keeps 20/20 while the boss is fought.
        zombieCount = 0;
        ZombieClear();
    }
}

// The health bar appears at once, a second ahead of the boss itself.
void BaseDefenseManager::ZombieClear() {
    SoftBar* bar = Spawner::instance().bossHpBar;
    if (bar != nullptr) {
        bar->Initialize(1.0, 1.0);
        bar->gameObject().SetActive(true);
    }
    Invoke(kBossSpawnKey, [this] { BossSpawn(); }, kSpawnDelay);
}

// The steps depend on their order: the reward test and the title use the index of the wave just
// cleared, while the statistics need the new one.
void BaseDefenseManager::BossClear() {
    KeyValueStore& progress = GameStores::progress();
    // The stored best counts from 1, hence the + 1. Clearing index 0 with no record pays 300
    // crystals and a map and stores 1; clearing it again finds 1 < 1 false and pays nothing.
    if (progress.GetInt(StoreKey::BestBaseDefense, 0) < currentWave + 1) {
        total_TakeCristal += kFirstClearCristal;
        CurrencyManager::instance().Increase(Currency::크리스탈, kFirstClearCristal);
        total_TakeMap += kFirstClearMap;
        CurrencyManager::instance().Increase(Currency::주인의지도, kFirstClearMap);
        progress.SetInt(StoreKey::BestBaseDefense, currentWave + 1);
    }
    // Written before the increment, so + 2 names the coming wave: after index 0 is cleared the
    // title shows 2.
    SetText(t_MissionTitle, NumberFormat::Integer(static_cast<std::int64_t>(currentWave) + 2) + " 웨이브");
    ++currentWave;
    // zombieKill has already put the count back to 0, so this clears the check mark and shows
    // 0/20.
    MissionRefresh();
    Refresh();
    Invoke(kZombieSpawnKey, [this] { ZombieSpawn(); }, kSpawnDelay);
}

void BaseDefenseManager::ZombieSpawn() { Spawner::instance().BaseDefSpawn(); }

void BaseDefenseManager::BossSpawn() { Spawner::instance().BaseDefBossSpawn(); }

// Both names are cancelled because the battle may end in either pause, before the boss or before
// the next wave.
void BaseDefenseManager::StopWaves() {
    CancelInvoke(kBossSpawnKey);
    CancelInvoke(kZombieSpawnKey);
}

// Shows the totals but pays nothing: BossClear credited the crystals and maps when they were
// earned. Giving up can still be called off, so its close button is visible; after a defeat it is
// hidden.
void BaseDefenseManager::ReturnToBase_Popup(std::int32_t type) {
    if (type == 1) {
        SetText(t_ReturnTitle, "기지 방어전을 포기하고 베이스로 복귀하시겠습니까?");
        SetShown(closeButton, true);
    } else if (type == 0) {
        SetText(t_ReturnTitle, "기지 방어전 " + WaveNumber(currentWave) + "웨이브 방어를 실패했습니다");
        SetShown(closeButton, false);
    }
    SetText(t_ReturnIron, CurrencyManager::ToCurrencyString(total_TakeIron));
    SetText(t_ReturnMap, CurrencyManager::ToCurrencyString(total_TakeMap));
    SetText(t_ReturnCristal, CurrencyManager::ToCurrencyString(total_TakeCristal));
    SetShown(returnPopup, true);
}
