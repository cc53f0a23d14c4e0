/*
 * Computes the player's statistics and hands them to the battle. Each total starts from a base and
 * a stored upgrade level, takes the bonuses that apply to its statistic, and is kept in its
 * record, which the label and the player character both read. Equipped items act earlier in the
 * chain: they overwrite the base, so their value is levelled and raised like the editor's. The
 * bonuses are read from totals cached in the bullet lab and the textbook, so those must be up to
 * date before a refresh. Copying to the player recomputes nothing.
 */
#include "growth/PlayerInfomation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "battle/PlayerController.h"
#include "battle/WeaponController.h"
#include "core/CurrencyManager.h"
#include "core/GameStores.h"
#include "core/NumberFormat.h"
#include "core/Percent.h"
#include "core/StoreKeys.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "growth/BulletLab.h"
#include "growth/TextBookManager.h"
#include "growth/WeaponLab.h"
#include "ui/ScreenRefs.h"

namespace {

// A point of shooting or fighting adds a tenth of the statistic (a 32-bit product with the points).
constexpr float kPointShare = 0.1f;
// A point of concentration adds this many percentage points of critical damage.
constexpr double kCriticalDamagePerConcentration = 10.0;
// Decimals of a statistic shown as a fractional number.
constexpr int kFractionDigits = 2;

// Bases that owned equipment puts in place of the editor values.
constexpr double kCriticalWithRingAndGlove = 40.0;  // percent, "critical_20" and "glove_mod"
constexpr double kCriticalWithRing = 30.0;          // percent, "critical_20" alone
constexpr double kCriticalWithGlove = 20.0;         // percent, "glove_mod" alone
// Fire-rate multipliers: the full check (at creation) and the fire-rate check alone give
// different values for the same items; whichever check ran last holds.
constexpr double kFireRateBothFull = 3.5;
constexpr double kFireRateOneFull = 2.5;
constexpr double kFireRateBothSingle = 3.0;
constexpr double kFireRateOneSingle = 2.0;
constexpr double kMoveSpeedWithBoots = 4.0;

constexpr std::size_t Index(Stauts stat) { return static_cast<std::size_t>(stat); }

// A key that was never stored reads as 0 and so counts as not owned.
bool Owned(const char* itemKey) { return GameStores::progress().GetInt(itemKey, 0) > 0; }

// Whole statistics reach the battle rounded half to even, the runtime's default rounding.
double RoundHalfToEven(double value) { return std::nearbyint(value); }

// t + t × (percent × 0.01), the percentage factor in 32-bit precision.
double AddPercent(double total, double percent) { return total + total * (percent * kPercentFactor); }

// t + t × (points × 0.1) when at least one point is trained.
double AddPoints(double total, std::int32_t points) {
    // Zero or negative points leave the total as it is, so a stored value can never lower a
    // statistic here.
    if (points < 1) return total;
    return total + total * static_cast<double>(static_cast<float>(points) * kPointShare);
}

}  // namespace

PlayerInfomation& PlayerInfomation::instance() { return engine::Scene::Current().Instance<PlayerInfomation>(); }

void PlayerInfomation::Awake() {
    // Only the statistics whose items are owned can be recomputed here; the others get their
    // totals from a later Refresh, such as the full one in BulletLab::Awake.
    ItemCheck(kCheckAll);
    const std::string nickname = GameStores::progress().GetString(StoreKey::Nickname, "");
    for (engine::Text* label : t_Nicknames) screen::SetText(label, nickname);
}

double PlayerInfomation::LevelledBase(Stauts stat, double defaultValue, float growValue, std::int32_t level) {
    const double grown = defaultValue + static_cast<double>(growValue * static_cast<float>(level));
    // For the first three the level counts twice, in the growth and in the multiplier: base 10,
    // growth 2 and level 3 give (10 + 6) × 4 = 64, where any other statistic gets 16. Level 0
    // returns the base unchanged in both cases.
    switch (stat) {
        case Stauts::데미지:
        case Stauts::생명력:
        case Stauts::방어력:
            return grown * (static_cast<double>(level) + 1.0);
        default:
            return grown;
    }
}

void PlayerInfomation::Refresh(std::int32_t type) {
    const std::size_t upgrades = weaponLab != nullptr ? weaponLab->upgradeUI.size() : 0;
    // A statistic needs both a record and an upgrade entry. The shorter list sets the limit, and
    // without a weapon lab the count is 0, so no total or label changes.
    const std::size_t count = std::min(statusUI.size(), upgrades);
    if (type == 0) {
        for (std::size_t i = 0; i < count; ++i) RefreshStatistic(i);
        return;
    }
    if (type < 1) return;
    const auto index = static_cast<std::size_t>(type - 1);
    if (index < count) RefreshStatistic(index);
}

void PlayerInfomation::RefreshStatistic(std::size_t index) {
    KeyValueStore& progress = GameStores::progress();
    // The position is the statistic's identity: records, upgrade entries and the Stauts values
    // must keep the same order, or a level would feed the wrong statistic.
    const auto stat = static_cast<Stauts>(index);
    const UpgradeUI& upgrade = weaponLab->upgradeUI[index];
    StatusUI& record = statusUI[index];
    const std::int32_t level = progress.GetInt(upgrade.SaveKey, 0);
    double total = LevelledBase(stat, record.defaultValue, upgrade.GrowValue, level);

    const double bulletBonus = bulletLab != nullptr ? bulletLab->total_GrowValue : 0.0;
    switch (stat) {
        case Stauts::데미지:
            // Bullet and textbook percentages are summed before they are applied, while the points
            // multiply the result. A levelled base of 100 with 20% and 30% becomes 150, and two
            // points of shooting then make it about 180.
            total = AddPercent(total, bulletBonus + (textbook != nullptr ? textbook->total_Damage : 0.0));
            total = AddPoints(total, progress.GetInt(StoreKey::Shooting, 0));
            break;
        case Stauts::생명력:
            total = AddPercent(total, textbook != nullptr ? textbook->total_Hp : 0.0);
            total = AddPoints(total, progress.GetInt(StoreKey::Fighting, 0));
            break;
        case Stauts::방어력:
            total = AddPercent(total, textbook != nullptr ? textbook->total_Def : 0.0);
            break;
        case Stauts::치명타데미지: {
            total = AddPercent(total, textbook != nullptr ? textbook->total_CriticalDamage : 0.0);
            const std::int32_t concentration = progress.GetInt(StoreKey::Concentration, 0);
            // These points are added flat after the textbook's percentage and are not scaled by
            // it: three points turn 150 into 180.
            if (concentration >= 1) total += static_cast<double>(concentration) * kCriticalDamagePerConcentration;
            break;
        }
        default:
            break;
    }
    // Stored before the label check, so a statistic with no label still has a total for the
    // battle. The label's rounding never reaches this value.
    record.totalValue = total;

    if (record.t_Value == nullptr) return;
    std::string label = record.isFLoat ? NumberFormat::Fixed(total, kFractionDigits)
                                       : CurrencyManager::ToCurrencyString(total);
    if (record.isPercentage) label += "%";
    record.t_Value->SetText(label);
}

// Without a refresh the new base waits in its record, and the total and label keep their old
// values until that statistic is next recomputed.
void PlayerInfomation::SetBase(Stauts stat, double value, bool refresh) {
    const std::size_t index = Index(stat);
    if (index >= statusUI.size()) return;
    statusUI[index].defaultValue = value;
    if (refresh) Refresh(RefreshType(stat));
}

// The pair of items is tested before either one alone, because the values replace each other and
// do not add up. With none of a group's items owned, the base stays as it was.
void PlayerInfomation::ItemCheck(std::int32_t type) {
    if (type == kCheckAll || type == kCheckCritical) {
        const bool ring = Owned(StoreKey::critical_20);
        const bool glove = Owned(StoreKey::glove_mod);
        if (ring && glove) {
            SetBase(Stauts::치명타확률, kCriticalWithRingAndGlove, true);
        } else if (ring) {
            SetBase(Stauts::치명타확률, kCriticalWithRing, true);
        } else if (glove) {
            SetBase(Stauts::치명타확률, kCriticalWithGlove, false);
        }
    }
    if (type == kCheckAll || type == kCheckFireRate) {
        const bool full = type == kCheckAll;
        const bool attackSpeed = Owned(StoreKey::attackspeed_1);
        const bool gun = Owned(StoreKey::gun_mod);
        if (attackSpeed && gun) {
            SetBase(Stauts::사격속도, full ? kFireRateBothFull : kFireRateBothSingle, true);
        } else if (attackSpeed) {
            SetBase(Stauts::사격속도, full ? kFireRateOneFull : kFireRateOneSingle, true);
        } else if (gun) {
            SetBase(Stauts::사격속도, full ? kFireRateOneFull : kFireRateOneSingle, false);
        }
    }
    if ((type == kCheckAll || type == kCheckBoots) && Owned(StoreKey::boots_mod)) {
        SetBase(Stauts::이동속도, kMoveSpeedWithBoots, true);
    }
}

void PlayerInfomation::SetPlayerStatus() {
    // The totals below are read by Stauts position without further checks, so a short list must
    // stop here. The player then keeps his earlier values and is not initialised.
    if (statusUI.size() < static_cast<std::size_t>(kStautsCount)) {
        engine::Log::Error("PlayerInfomation: " + std::to_string(statusUI.size()) +
                           " statistic records, the player character needs all eight");
        return;
    }
    auto total = [this](Stauts stat) { return statusUI[Index(stat)].totalValue; };
    PlayerController& player = PlayerController::instance();
    // Damage, health, defence and critical damage go over as whole numbers, with halves to the
    // even neighbour (62.5 becomes 62, 63.5 becomes 64). The rates, chances and speeds keep their
    // fractions as floats.
    if (player.weapon != nullptr) player.weapon->damage = RoundHalfToEven(total(Stauts::데미지));
    player.attackSpeed = static_cast<float>(total(Stauts::사격속도));
    player.critical = static_cast<float>(total(Stauts::치명타확률));
    player.maxHp = RoundHalfToEven(total(Stauts::생명력));
    player.def = RoundHalfToEven(total(Stauts::방어력));
    player.moveSpeed = static_cast<float>(total(Stauts::이동속도));
    player.criticalDamage = RoundHalfToEven(total(Stauts::치명타데미지));
    player.evasion = static_cast<float>(total(Stauts::회피율));
    // Comes last, so that initialisation starts with every new value already in place.
    player.Initialize();
}
