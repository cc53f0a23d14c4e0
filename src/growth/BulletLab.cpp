#include "growth/BulletLab.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "battle/PlayerController.h"
#include "battle/WeaponController.h"
#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/GameStores.h"
#include "core/NumberFormat.h"
#include "core/StoreKeys.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "growth/PlayerInfomation.h"
#include "growth/Stauts.h"
#include "ui/GameSystem.h"
#include "ui/ScreenRefs.h"
#include "ui/WarningManager.h"

namespace {

using screen::SetText;
using screen::SetShown;

// What the player's gun fires with each of the first bullet kinds equipped: the projectile
// template (an index into the weapon's BulletTemplates) and how that projectile treats the zombie
// it hits. Kinds past these keep whatever the weapon fired before.
struct ProjectileSetting {
    std::int32_t effectNumber;
    bool penetration;
    bool chain;
};
constexpr std::array<ProjectileSetting, 3> kProjectileSettings = {{
    {10, false, false},  // the plain bullet
    {8, true, false},    // the piercing bullet flies on through every zombie
    {13, false, true},   // the chain bullet jumps on to the next zombie
}};

// The player statistic a bullet's bonus feeds, as a Refresh type.
constexpr std::int32_t kDamageStatistic = PlayerInfomation::RefreshType(Stauts::데미지);

void ApplyProjectile(std::int32_t equipped) {
    if (equipped < 0 || static_cast<std::size_t>(equipped) >= kProjectileSettings.size()) return;
    const ProjectileSetting& setting = kProjectileSettings[static_cast<std::size_t>(equipped)];
    WeaponController& weapon = *PlayerController::instance().weapon;
    weapon.effectNumber = setting.effectNumber;
    weapon.penetration = setting.penetration;
    weapon.chain = setting.chain;
}

}  // namespace

void BulletLab::Awake() {
    // The stored choice is taken as it stands: only an owned bullet can ever have been equipped.
    currentBullet = GameStores::progress().GetInt(StoreKey::EquipBullet, 0);
    if (Has(currentBullet)) SetText(bullets[static_cast<std::size_t>(currentBullet)].t_EquipButton, "장착중");
    StautsRefresh(currentBullet);
    ApplyProjectile(currentBullet);
    Refresh(0);
    // The textbook totals are ready by now, so this is the first complete set of statistics.
    PlayerInfomation::instance().Refresh(0);
}

void BulletLab::Refresh(std::int32_t type) {
    if (type == 0) {
        for (std::size_t i = 0; i < bullets.size(); ++i) RefreshEntry(static_cast<std::int32_t>(i));
        return;
    }
    if (Has(type - 1)) RefreshEntry(type - 1);
}

void BulletLab::RefreshEntry(std::int32_t type) {
    const Bullet& bullet = bullets[static_cast<std::size_t>(type)];
    const std::int32_t level = Level(type);
    // The starting bullet's buttons never change: it is owned from the start.
    if (type != 0) {
        SetShown(bullet.equipButton, level > 0);
        SetShown(bullet.levelUpButton, level > 0);
        SetShown(bullet.learnButton, level <= 0);
    }
    SetText(bullet.t_Title, "Lv." + NumberFormat::Integer(level) + " " + bullet.name);
    SetText(bullet.t_Damage, "데미지 <color=#F3CE94>" + NumberFormat::General(DamageBonus(type)) + "%</color> 증가");
    SetText(bullet.t_ConsomeBlood, CurrencyManager::ToCurrencyString(Cost(type)));
}

void BulletLab::LevelUp(std::int32_t type) {
    GameSystem::instance().ButtonSound();
    if (!Has(type)) return;
    if (!CurrencyManager::instance().Decrease(Currency::혈액샘플, Cost(type))) {
        WarningManager::instance().Warning("혈액 샘플이 부족합니다");
        return;
    }
    GameStores::progress().SetInt(bullets[static_cast<std::size_t>(type)].SaveKey, Level(type) + 1);
    StautsRefresh(type);
    Refresh(type + 1);
    PlayerInfomation::instance().Refresh(kDamageStatistic);
}

void BulletLab::Equip(std::int32_t type) {
    GameSystem::instance().ButtonSound();
    if (type == currentBullet || !Has(type)) return;
    if (type != 0 && Level(type) < 1) return;
    if (Has(currentBullet)) SetText(bullets[static_cast<std::size_t>(currentBullet)].t_EquipButton, "장착");
    SetText(bullets[static_cast<std::size_t>(type)].t_EquipButton, "장착중");
    currentBullet = type;
    GameStores::progress().SetInt(StoreKey::EquipBullet, type);
    ApplyProjectile(type);
    StautsRefresh(type);
    PlayerInfomation::instance().Refresh(kDamageStatistic);
}

void BulletLab::StautsRefresh(std::int32_t type) {
    // Only the equipped bullet's level reaches the damage statistic.
    if (type != currentBullet || !Has(type)) return;
    total_GrowValue = DamageBonus(type);
}

std::int32_t BulletLab::Level(std::int32_t type) const {
    if (!Has(type)) return 0;
    return GameStores::progress().GetInt(bullets[static_cast<std::size_t>(type)].SaveKey, 0);
}

double BulletLab::DamageBonus(std::int32_t type) const {
    if (!Has(type)) return 0.0;
    const Bullet& bullet = bullets[static_cast<std::size_t>(type)];
    const std::int32_t level = Level(type);
    if (level <= 0) return bullet.defaultValue;
    // Learning a bullet is its first level, which brings only the base bonus; the starting
    // bullet was never learned, so each of its levels adds.
    const std::int32_t bonusLevels = type == 0 ? level : level - 1;
    return bullet.defaultValue + static_cast<double>(bullet.GrowValue * static_cast<float>(bonusLevels));
}

double BulletLab::Cost(std::int32_t type) const {
    if (!Has(type)) return 0.0;
    const Bullet& bullet = bullets[static_cast<std::size_t>(type)];
    const std::int32_t level = Level(type);
    if (type != 0 && level <= 0) return bullet.learnValue;
    const double next = static_cast<double>(level) + 1.0;
    return bullet.BloodGrowValue * (next * next);
}

bool BulletLab::Has(std::int32_t type) const {
    return type >= 0 && static_cast<std::size_t>(type) < bullets.size();
}
