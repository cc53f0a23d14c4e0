/*
 * Prices, describes and sells the weapon-lab upgrades. RefreshUpgrade reads an upgrade's level
 * from the progress store, works out the cost of the next press into totalConsomeGold and writes
 * the row's labels. LevelUp later charges exactly that saved cost, so a row must be refreshed
 * whenever its level or the repeat mode changes. LevelUp and Consecutive both do this after
 * storing their change, and Awake does it for every row at start-up.
 */
#include "growth/WeaponLab.h"

#include <cstddef>
#include <string>
#include <vector>

#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/GameStores.h"
#include "core/NumberFormat.h"
#include "core/StoreKeys.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "growth/PlayerInfomation.h"
#include "growth/StatusUI.h"
#include "growth/Stauts.h"
#include "ui/GameSystem.h"
#include "ui/ScreenRefs.h"
#include "ui/WarningManager.h"

namespace {

using screen::SetShown;
using screen::SetText;

constexpr const char* kHighlightOpen = " <color=#F3CE94>";
constexpr const char* kIncreaseClose = "</color> 증가";
constexpr const char* kPercentIncreaseClose = "%</color> 증가";
constexpr const char* kMaxLabel = "MAX";

// In repeat mode a plain-valued upgrade shows ten levels' worth of its increase, even when fewer
// levels remain below the limit, formed as g × 100 × 0.1 in 32-bit floats (which can differ from
// 10 g in the last digit).
constexpr float kRepeatShownPercent = 100.0f;
constexpr float kRepeatShownTenth = 0.1f;

// Damage, health and defence grow with the level twice over, so their effect is shown as the
// gain of the statistic itself; the others show their plain increase per level.
bool IsMultipliedStatistic(Stauts stat) {
    return stat == Stauts::데미지 || stat == Stauts::생명력 || stat == Stauts::방어력;
}

// The cost of reaching `level`: the factor times the cube of the level.
double LevelCost(double factor, std::int32_t level) {
    const double n = static_cast<double>(level);
    return factor * (n * n * n);
}

}  // namespace

void WeaponLab::Awake() {
    // Loaded before Refresh(0), because the mode decides the prices and the number of levels per
    // press.
    consecutive = GameStores::progress().GetInt(StoreKey::Consecutive, 0) == 1;
    SetShown(checkMark, consecutive);
    Refresh(0);
}

std::int32_t WeaponLab::Level(std::int32_t type) const {
    if (type < 0 || static_cast<std::size_t>(type) >= upgradeUI.size()) return 0;
    return GameStores::progress().GetInt(upgradeUI[static_cast<std::size_t>(type)].SaveKey, 0);
}

// In repeat mode the last press is cut to what the limit leaves: with limit 25, level 12 gives 10,
// level 18 gives 7 and level 25 gives 0. In single mode the limit is not looked at, so LevelUp
// tests it itself.
std::int32_t WeaponLab::LevelsPerPress(std::int32_t type) const {
    if (!consecutive) return 1;
    if (type < 0 || static_cast<std::size_t>(type) >= upgradeUI.size()) return kRepeatLevels;
    const std::int32_t limit = upgradeUI[static_cast<std::size_t>(type)].limit;
    const std::int32_t level = Level(type);
    if (limit >= 1 && level + kRepeatLevels > limit) return limit - level;
    return kRepeatLevels;
}

void WeaponLab::Refresh(std::int32_t type) {
    if (type == 0) {
        for (std::size_t i = 0; i < upgradeUI.size(); ++i) RefreshUpgrade(i);
        return;
    }
    if (type < 1) return;
    const auto index = static_cast<std::size_t>(type - 1);
    if (index < upgradeUI.size()) RefreshUpgrade(index);
}

void WeaponLab::RefreshUpgrade(std::size_t index) {
    UpgradeUI& upgrade = upgradeUI[index];
    const auto type = static_cast<std::int32_t>(index);
    const auto stat = static_cast<Stauts>(index);
    const std::int32_t level = Level(type);
    const std::int32_t levels = LevelsPerPress(type);

    if (!consecutive) {
        // A single press pays for the level it reaches, not the current one: at level 3 with
        // factor 2 it costs 2 × 4³ = 128.
        upgrade.totalConsomeGold = LevelCost(upgrade.GoldGrowValue, level + 1);
    } else {
        double cost = 0.0;
        // Each level is priced separately and summed. At level 3 with limit 5 and factor 2, two
        // levels remain and cost 2 × (64 + 125) = 378.
        for (std::int32_t k = 1; k <= levels; ++k) cost += LevelCost(upgrade.GoldGrowValue, level + k);
        upgrade.totalConsomeGold = cost;
    }

    // The title counts from one, so stored level 0 reads Lv.1; widening to 64 bits first keeps the
    // addition from overflowing.
    SetText(upgrade.t_Title, "Lv." + NumberFormat::Integer(static_cast<std::int64_t>(level) + 1) + " " + upgrade.name);

    const std::vector<StatusUI>& records = PlayerInfomation::instance().statusUI;
    // Stands in for an upgrade without a statistic record, with base value 0 and no percent sign.
    // It is static so that the reference below stays valid.
    static const StatusUI kNoRecord;
    const StatusUI& record = index < records.size() ? records[index] : kNoRecord;
    std::string effect = upgrade.GrowType + kHighlightOpen;
    if (IsMultipliedStatistic(stat)) {
        // The shown gain is the difference between the base at the current level and at the level
        // the press reaches. Near the limit it therefore covers only the levels still left.
        const double before = PlayerInfomation::LevelledBase(stat, record.defaultValue, upgrade.GrowValue, level);
        const double after =
            PlayerInfomation::LevelledBase(stat, record.defaultValue, upgrade.GrowValue, level + levels);
        effect += CurrencyManager::ToCurrencyString(after - before);
        effect += kIncreaseClose;
    } else {
        const float shown =
            consecutive ? upgrade.GrowValue * kRepeatShownPercent * kRepeatShownTenth : upgrade.GrowValue;
        effect += NumberFormat::General(shown);
        effect += record.isPercentage ? kPercentIncreaseClose : kIncreaseClose;
    }
    SetText(upgrade.t_Descript, effect);

    // At the limit a repeat press covers no levels and its sum would be 0, so the label says MAX
    // rather than showing a free upgrade.
    const bool atLimit = upgrade.limit >= 1 && level >= upgrade.limit;
    if (consecutive && atLimit) {
        SetText(upgrade.t_ConsomeGold, kMaxLabel);
    } else {
        SetText(upgrade.t_ConsomeGold, CurrencyManager::ToCurrencyString(upgrade.totalConsomeGold));
    }
}

void WeaponLab::LevelUp(std::int32_t type) {
    GameSystem::instance().ButtonSound();
    if (type < 0 || static_cast<std::size_t>(type) >= upgradeUI.size()) return;
    const UpgradeUI& upgrade = upgradeUI[static_cast<std::size_t>(type)];
    const std::int32_t level = Level(type);
    // Must come before the payment, or gold would be taken with no level left to buy.
    if (upgrade.limit != 0 && level >= upgrade.limit) {
        WarningManager::instance().Warning("이미 최고 레벨입니다");
        return;
    }
    // Charges the price saved by the last refresh, the same one the label was written from.
    if (!CurrencyManager::instance().Decrease(Currency::골드, upgrade.totalConsomeGold)) {
        WarningManager::instance().Warning("골드가 부족합니다");
        return;
    }
    // Counted from the level read before the purchase. The mode has not changed since the row was
    // priced, because Consecutive reprices every row, so the levels match the gold paid.
    const std::int32_t reached = level + LevelsPerPress(type);
    GameStores::progress().SetInt(upgrade.SaveKey, reached);
    // Runs after the level is stored, since it is read back from there to price the next press.
    // The added one is needed because 0 means every upgrade.
    Refresh(type + 1);
    PlayerInfomation::instance().Refresh(type + 1);
}

void WeaponLab::Consecutive() {
    GameSystem::instance().ButtonSound();
    consecutive = !consecutive;
    SetShown(checkMark, consecutive);
    GameStores::progress().SetInt(StoreKey::Consecutive, consecutive ? 1 : 0);
    // Every row needs a new price and effect, as a press now buys a different number of levels.
    Refresh(0);
}
