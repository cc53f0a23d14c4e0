#include "app/AutoplaySpender.h"

#include <array>
#include <limits>

#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/GameStores.h"
#include "core/StoreKeys.h"
#include "growth/BulletLab.h"
#include "growth/PlayerInfomation.h"
#include "growth/SoldierLab.h"
#include "growth/StatusManager.h"
#include "growth/Status_Type.h"
#include "growth/TextBookManager.h"
#include "growth/WeaponLab.h"

namespace {

// How much less a player values a gold of each upgrade than a gold of damage, by statistic:
// damage and health keep him alive and killing; the percentages and speeds are luxuries.
constexpr std::array<double, kStautsCount> kUpgradeWeights = {1.0, 2.5, 4.0, 1.5, 3.0, 6.0, 4.0, 6.0};
// Presses per visit at most, so one visit never loops without end on free upgrades.
constexpr int kMaxPresses = 500;
// The soldier he takes along: the rifleman.
constexpr int kAdjutant = 0;

double Balance(Currency currency) { return CurrencyManager::instance().GetValue(currency); }

}  // namespace

void AutoplaySpender::SpendAll() {
    shopper_.ShopAll();
    SpendStatPoints();
    BuyBullets();
    BuySoldiers();
    BuyTextbooks();
    BuyWeaponLevels();
}

void AutoplaySpender::SpendStatPoints() {
    KeyValueStore& progress = GameStores::progress();
    StatusManager& status = StatusManager::instance();
    for (int press = 0; press < kMaxPresses && progress.GetInt(StoreKey::StatPoint, 0) > 0; ++press) {
        const bool shooting = progress.GetInt(StoreKey::Shooting, 0) <= 2 * progress.GetInt(StoreKey::Fighting, 0);
        status.Plus(static_cast<int>(shooting ? Status_Type::사격술 : Status_Type::격투술));
    }
}

void AutoplaySpender::BuyWeaponLevels() {
    WeaponLab* lab = PlayerInfomation::instance().weaponLab;
    if (lab == nullptr) return;
    if (lab->consecutive) lab->Consecutive();  // one level at a time: every gold where it counts most
    for (int press = 0; press < kMaxPresses; ++press) {
        int best = -1;
        double bestScore = std::numeric_limits<double>::infinity();
        for (int i = 0; i < static_cast<int>(lab->upgradeUI.size()) && i < kStautsCount; ++i) {
            const UpgradeUI& upgrade = lab->upgradeUI[static_cast<std::size_t>(i)];
            if (upgrade.limit != 0 && lab->Level(i) >= upgrade.limit) continue;
            const double score = upgrade.totalConsomeGold * kUpgradeWeights[static_cast<std::size_t>(i)];
            if (score < bestScore) {
                best = i;
                bestScore = score;
            }
        }
        if (best < 0 || lab->upgradeUI[static_cast<std::size_t>(best)].totalConsomeGold > Balance(Currency::골드)) return;
        lab->LevelUp(best);
    }
}

void AutoplaySpender::BuyBullets() {
    BulletLab* lab = PlayerInfomation::instance().bulletLab;
    if (lab == nullptr || lab->bullets.empty()) return;
    // Learn the next kind when he can, wear the best kind he has, then level the one he wears.
    const int kinds = static_cast<int>(lab->bullets.size());
    for (int kind = 1; kind < kinds; ++kind) {
        if (lab->Level(kind) >= 1) continue;
        if (lab->Cost(kind) <= Balance(Currency::혈액샘플)) lab->LevelUp(kind);
        break;
    }
    int best = 0;
    for (int kind = 1; kind < kinds; ++kind) {
        if (lab->Level(kind) >= 1) best = kind;
    }
    if (lab->currentBullet != best) lab->Equip(best);
    for (int press = 0; press < kMaxPresses && lab->Cost(best) <= Balance(Currency::혈액샘플); ++press) {
        lab->LevelUp(best);
    }
}

void AutoplaySpender::BuySoldiers() {
    SoldierLab* lab = PlayerInfomation::instance().soldierLab;
    if (lab == nullptr || static_cast<int>(lab->soldiers.size()) <= kAdjutant) return;
    for (int press = 0; press < kMaxPresses && lab->Cost(kAdjutant) <= Balance(Currency::응축된힘); ++press) {
        lab->LevelUp(kAdjutant);
    }
    if (lab->Level(kAdjutant) >= 1 && lab->currentSoldier != kAdjutant + 1) lab->Equip(kAdjutant);
}

void AutoplaySpender::BuyTextbooks() {
    TextBookManager& books = TextBookManager::instance();
    if (books.textbooks.size() < 2) return;
    for (int press = 0; press < kMaxPresses; ++press) {
        const double crystals = Balance(Currency::크리스탈);
        if (crystals >= TextBookManager::kElevenDrawPrice) {
            books.Acquisition(1);
        } else if (crystals >= TextBookManager::kDrawPrice) {
            books.Acquisition(0);
        } else {
            break;
        }
    }
    // Insignia buy ten copies of the first book, the one no draw can give.
    for (int press = 0; press < kMaxPresses && Balance(Currency::주인의휘장) >= TextBookManager::kTenCopiesPrice; ++press) {
        books.ADDwithCode(0);
    }
}
