#include "growth/SoldierLab.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "battle/PlayerController.h"
#include "battle/SoldierController.h"
#include "battle/SoldierType.h"
#include "battle/WeaponController.h"
#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/GameStores.h"
#include "core/NumberFormat.h"
#include "core/Percent.h"
#include "core/StoreKeys.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "ui/GameSystem.h"
#include "ui/ScreenRefs.h"
#include "ui/WarningManager.h"

namespace {

using screen::SetText;
using screen::SetShown;

// The adjutant kind each soldier entry sends out; with nothing sent out (or an entry past these)
// the adjutant is a rifleman.
constexpr std::array<SoldierType, 3> kAdjutantKinds = {SoldierType::RifleMan, SoldierType::Medic,
                                                       SoldierType::Sniper};

// The adjutant's projectile: the piercing bullet once the shop's piercing upgrade is owned,
// otherwise the plain one (indices into its weapon's BulletTemplates).
constexpr std::int32_t kPiercingProjectile = 8;
constexpr std::int32_t kPlainProjectile = 10;

// A percentage at `level`: the first level brings the base value, each further one adds the
// growth (a 32-bit product, widened); a soldier not yet learned shows the base value too.
double PercentAtLevel(double base, float grow, std::int32_t level) {
    if (level <= 0) return base;
    return base + static_cast<double>(grow * static_cast<float>(level - 1));
}

}  // namespace

void SoldierLab::Awake() {
    currentSoldier = GameStores::progress().GetInt(StoreKey::EquipSoldier, 0);
    if (Has(currentSoldier - 1)) {
        SetText(soldiers[static_cast<std::size_t>(currentSoldier - 1)].t_EquipButton, "출정 해제");
    }
    SetAdjutantKind();
    Refresh(0);
}

void SoldierLab::Refresh(std::int32_t type) {
    if (type == 0) {
        for (std::size_t i = 0; i < soldiers.size(); ++i) RefreshEntry(static_cast<std::int32_t>(i));
        return;
    }
    if (Has(type - 1)) RefreshEntry(type - 1);
}

void SoldierLab::RefreshEntry(std::int32_t type) {
    const Soldier& soldier = soldiers[static_cast<std::size_t>(type)];
    const std::int32_t level = Level(type);
    SetText(soldier.t_Title, "Lv." + NumberFormat::Integer(level) + " " + soldier.name);
    SetShown(soldier.equipButton, level >= 1);
    SetShown(soldier.levelUpButton, level >= 1);
    SetShown(soldier.learnButton, level <= 0);
    SetText(soldier.t_Damage, "데미지 <color=#F3CE94>" + NumberFormat::General(DamagePercent(type)) + "%</color>");
    SetText(soldier.t_Speed, "사격 속도 <color=#F3CE94>" + NumberFormat::General(SpeedPercent(type)) + "%</color>");
    SetText(soldier.t_ConsomeForce, CurrencyManager::ToCurrencyString(Cost(type)));
}

void SoldierLab::LevelUp(std::int32_t type) {
    GameSystem::instance().ButtonSound();
    if (!Has(type)) return;
    if (!CurrencyManager::instance().Decrease(Currency::응축된힘, Cost(type))) {
        WarningManager::instance().Warning("응축된 힘이 부족합니다");
        return;
    }
    // The adjutant fighting now keeps its values; the new level reaches it at the next battle.
    GameStores::progress().SetInt(soldiers[static_cast<std::size_t>(type)].SaveKey, Level(type) + 1);
    Refresh(type + 1);
}

void SoldierLab::Equip(std::int32_t type) {
    GameSystem::instance().ButtonSound();
    if (!Has(type)) return;
    KeyValueStore& progress = GameStores::progress();
    if (currentSoldier == type + 1) {
        SetText(soldiers[static_cast<std::size_t>(type)].t_EquipButton, "출정");
        currentSoldier = 0;
        progress.SetInt(StoreKey::EquipSoldier, 0);
    } else if (Level(type) >= 1) {
        if (Has(currentSoldier - 1)) {
            SetText(soldiers[static_cast<std::size_t>(currentSoldier - 1)].t_EquipButton, "출정");
        }
        SetText(soldiers[static_cast<std::size_t>(type)].t_EquipButton, "출정 해제");
        currentSoldier = type + 1;
        progress.SetInt(StoreKey::EquipSoldier, currentSoldier);
    }
    SetAdjutantKind();
}

void SoldierLab::StatusRefresh() {
    PlayerController& player = PlayerController::instance();
    SoldierController* adjutant = player.soldier;
    if (adjutant == nullptr) return;
    const std::int32_t deployed = currentSoldier - 1;
    if (!Has(deployed)) {
        adjutant->gameObject().SetActive(false);
        return;
    }
    const double damagePercent = DamagePercent(deployed);
    const double speedPercent = SpeedPercent(deployed);
    adjutant->weapon->damage = player.weapon->damage * (damagePercent * kPercentFactor);
    adjutant->attackSpeed =
        static_cast<float>(speedPercent * kPercentFactor * static_cast<double>(player.attackSpeed));
    // An adjutant already on the field keeps the projectile it was given when it was sent out.
    if (adjutant->gameObject().activeSelf()) return;
    adjutant->gameObject().SetActive(true);
    const bool piercing = GameStores::progress().GetInt(StoreKey::T_Penetration, 0) > 0;
    adjutant->weapon->effectNumber = piercing ? kPiercingProjectile : kPlainProjectile;
    adjutant->weapon->penetration = piercing;
}

std::int32_t SoldierLab::Level(std::int32_t type) const {
    if (!Has(type)) return 0;
    return GameStores::progress().GetInt(soldiers[static_cast<std::size_t>(type)].SaveKey, 0);
}

double SoldierLab::DamagePercent(std::int32_t type) const {
    if (!Has(type)) return 0.0;
    const Soldier& soldier = soldiers[static_cast<std::size_t>(type)];
    return PercentAtLevel(soldier.defaultValue, soldier.GrowValue, Level(type));
}

double SoldierLab::SpeedPercent(std::int32_t type) const {
    if (!Has(type)) return 0.0;
    const Soldier& soldier = soldiers[static_cast<std::size_t>(type)];
    return PercentAtLevel(soldier.defaultValue_Speed, soldier.GrowValue_Speed, Level(type));
}

double SoldierLab::Cost(std::int32_t type) const {
    if (!Has(type)) return 0.0;
    const Soldier& soldier = soldiers[static_cast<std::size_t>(type)];
    const std::int32_t level = Level(type);
    // The first soldier has no learning price: his first level costs like every later one.
    if (type != 0 && level <= 0) return soldier.learnValue;
    const double next = static_cast<double>(level) + 1.0;
    return soldier.ForceGrowValue * (next * next);
}

void SoldierLab::SetAdjutantKind() {
    SoldierController* adjutant = PlayerController::instance().soldier;
    if (adjutant == nullptr) return;
    const std::int32_t deployed = currentSoldier - 1;
    const bool known = deployed >= 0 && static_cast<std::size_t>(deployed) < kAdjutantKinds.size();
    adjutant->soldierType = known ? kAdjutantKinds[static_cast<std::size_t>(deployed)] : SoldierType::RifleMan;
    adjutant->ShowKind();
}

bool SoldierLab::Has(std::int32_t type) const {
    return type >= 0 && static_cast<std::size_t>(type) < soldiers.size();
}
