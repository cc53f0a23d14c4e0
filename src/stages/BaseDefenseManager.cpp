#include "stages/BaseDefenseManager.h"

#include <cmath>
#include <string>

#include "battle/PlayerController.h"
#include "battle/SoftBar.h"
#include "battle/Spawner.h"
#include "battle/TurretController.h"
#include "battle/WeaponController.h"
#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/GameStores.h"
#include "core/NumberFormat.h"
#include "core/StoreKeys.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "ui/ScreenRefs.h"

namespace {

using screen::SetShown;
using screen::SetText;

// The turret's research: its damage is a share of the player's (5.5% at level 0, half a percent
// more per level) and its fire rate rises by 0.02 per level from 1.02.
constexpr float kTurretDamageBase = 0.05f;
constexpr float kTurretDamagePerLevel = 0.005f;
constexpr float kTurretSpeedBase = 1.0f;
constexpr float kTurretSpeedPerLevel = 0.02f;

std::string WaveNumber(std::int64_t waveIndex) { return NumberFormat::Integer(waveIndex + 1); }

}  // namespace

BaseDefenseManager& BaseDefenseManager::instance() { return engine::Scene::Current().Instance<BaseDefenseManager>(); }

void BaseDefenseManager::UIRefresh() {
    const KeyValueStore& progress = GameStores::progress();
    const std::int32_t best = progress.GetInt(StoreKey::BestBaseDefense, 0);
    SetText(t_BestWave, best <= 0 ? std::string("클리어 기록 없음") : NumberFormat::Integer(best) + " 웨이브");
    SetText(t_CountofDay, NumberFormat::Integer(progress.GetInt(StoreKey::BaseDefenseCount, 0)) + " / 3");
}

void BaseDefenseManager::SetTurret() {
    PlayerController& player = PlayerController::instance();
    TurretController* turret = player.turret;
    if (turret == nullptr) return;
    const KeyValueStore& progress = GameStores::progress();
    if (turret->weapon != nullptr && player.weapon != nullptr) {
        const float level = static_cast<float>(progress.GetInt(StoreKey::TurretDamage, 0) + 1);
        const float share = level * kTurretDamagePerLevel + kTurretDamageBase;
        // Rounded half to even, as the player's own damage is.
        turret->weapon->damage = std::nearbyint(player.weapon->damage * static_cast<double>(share));
    }
    const float speedLevel = static_cast<float>(progress.GetInt(StoreKey::TurretSpeed, 0) + 1);
    turret->attackSpeed = speedLevel * kTurretSpeedPerLevel + kTurretSpeedBase;
}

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
    if (zombieCount >= kWaveZombies) {
        // Reset without a rewrite: the panel keeps 20/20 while the boss is fought.
        zombieCount = 0;
        ZombieClear();
    }
}

void BaseDefenseManager::ZombieClear() {
    SoftBar* bar = Spawner::instance().bossHpBar;
    if (bar != nullptr) {
        bar->Initialize(1.0, 1.0);
        bar->gameObject().SetActive(true);
    }
    Invoke("BossSpawn", [this] { BossSpawn(); }, kSpawnDelay);
}

void BaseDefenseManager::BossClear() {
    KeyValueStore& progress = GameStores::progress();
    if (progress.GetInt(StoreKey::BestBaseDefense, 0) < currentWave + 1) {
        total_TakeCristal += kFirstClearCristal;
        CurrencyManager::instance().Increase(Currency::크리스탈, kFirstClearCristal);
        total_TakeMap += kFirstClearMap;
        CurrencyManager::instance().Increase(Currency::주인의지도, kFirstClearMap);
        progress.SetInt(StoreKey::BestBaseDefense, currentWave + 1);
    }
    SetText(t_MissionTitle, NumberFormat::Integer(static_cast<std::int64_t>(currentWave) + 2) + " 웨이브");
    ++currentWave;
    MissionRefresh();
    Refresh();
    Invoke("ZombieSpawn", [this] { ZombieSpawn(); }, kSpawnDelay);
}

void BaseDefenseManager::ZombieSpawn() { Spawner::instance().BaseDefSpawn(); }

void BaseDefenseManager::BossSpawn() { Spawner::instance().BaseDefBossSpawn(); }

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
