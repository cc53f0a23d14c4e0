/*
 * Turns a press of an offer into a grant by one of three routes: a debit of game currency, a
 * rewarded video or a store purchase. The currency route finishes inside the call, while the other
 * two can finish in a callback bound through answers_, which captures the pressed offer and puts
 * it back into currentItem when the answer comes. RewardAds and PurchaseSuccess take their offer
 * from currentItem, so it has to be set before either runs. Ownership is kept as flags in the
 * progress store, written before the statistics check and the offers' refresh that follow a grant.
 */
#include "shop/ShopManager.h"

#include <string>

#include "core/CurrencyManager.h"
#include "core/GameStores.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "growth/PlayerInfomation.h"
#include "growth/TextBookManager.h"
#include "server/ServerManager.h"
#include "settings/ScaleController.h"
#include "ui/GameSystem.h"
#include "ui/RewardedAdvertisement.h"
#include "ui/ScreenRefs.h"
#include "ui/WarningManager.h"

namespace {

// The gold offers pay this many kills' worth of the best gold one zombie has paid ("BestTakeGold"),
// and a fixed amount to a player who has not fought yet.
constexpr double kAdvertisementGoldKills = 1000.0;
constexpr double kAdvertisementGoldFloor = 100.0;
constexpr double kPaidGoldKills = 30000.0;
constexpr double kPaidGoldFloor = 1000.0;
// What the other advertisement offers pay.
constexpr double kAdvertisementPotions = 1.0;
constexpr double kAdvertisementMaps = 1.0;
constexpr double kAdvertisementCrystals = 50.0;
// A crystal pack's first grant pays its contents this many times.
constexpr double kFirstPackFactor = 2.0;

void Toast(std::string_view text) { WarningManager::instance().Warning(std::string(text)); }

void Credit(const ShopItem::Reward& reward, double factor) {
    CurrencyManager::instance().Increase(reward.currency, reward.value * factor);
}

double BestTakeGold() { return GameStores::progress().GetDouble(StoreKey::BestTakeGold, 0.0); }

}  // namespace

ShopManager& ShopManager::instance() { return engine::Scene::Current().Instance<ShopManager>(); }

void ShopManager::Awake() { Refresh(); }

// With a best of 12 this gives 12 * 1000 = 12000 gold; with nothing stored the best reads 0 and
// the fixed 100 is paid. Refresh prints the same function that the grant pays from, so label and
// payment follow one formula.
double ShopManager::AdvertisementGold() {
    const double best = BestTakeGold();
    return best <= 0.0 ? kAdvertisementGoldFloor : best * kAdvertisementGoldKills;
}

double ShopManager::PaidGold() {
    const double best = BestTakeGold();
    return best <= 0.0 ? kPaidGoldFloor : best * kPaidGoldKills;
}

void ShopManager::Refresh() {
    screen::SetText(t_Gold_AD, "골드 " + CurrencyManager::ToCurrencyString(AdvertisementGold()));
    screen::SetText(t_Gold, "골드 " + CurrencyManager::ToCurrencyString(PaidGold()));
}

// A null item is ignored before currentItem changes, so an offer still waiting for its answer is
// not lost.
void ShopManager::Buy(ShopItem* item, ShopItem::PurchaseType purchaseType) {
    if (item == nullptr) return;
    currentItem = item;
    switch (purchaseType) {
        case ShopItem::PurchaseType::NORMAL: BuyWithCurrency(*item); break;
        case ShopItem::PurchaseType::AD: BuyWithAdvertisement(*item); break;
        case ShopItem::PurchaseType::KRW: BuyInStore(*item); break;
    }
}

void ShopManager::BuyWithCurrency(ShopItem& item) {
    CurrencyManager& ledger = CurrencyManager::instance();
    // The debit comes first and decides the rest: when it is refused, no reward, flag or
    // confirmation follows.
    if (!ledger.Decrease(item.price.currency, item.price.value)) {
        Toast(std::string(CurrencyName(item.price.currency)) + std::string(kShortSuffix));
        currentItem = nullptr;
        return;
    }
    // The gold offer's amount depends on the player's progress, so it is computed here and the
    // item's own reward list is not used.
    if (item.id == kGold) {
        ledger.Increase(Currency::골드, PaidGold());
    } else {
        for (const ShopItem::Reward& reward : item.rewards) Credit(reward, 1.0);
    }
    if (item.id == StoreKey::T_Penetration) TextBookManager::instance().Refresh(0);
    if (item.ablity || item.action) {
        // The flag is stored before the statistics check and the item's refresh, so both run with
        // the purchase already recorded.
        GameStores::progress().SetInt(item.id, 1);
        PlayerInfomation& statistics = PlayerInfomation::instance();
        if (item.id == StoreKey::glove_mod) {
            statistics.ItemCheck(PlayerInfomation::kCheckCritical);
        } else if (item.id == StoreKey::gun_mod) {
            statistics.ItemCheck(PlayerInfomation::kCheckFireRate);
        } else if (item.id == StoreKey::boots_mod) {
            statistics.ItemCheck(PlayerInfomation::kCheckBoots);
        }
        item.Refresh();
    }
    Toast(kGranted);
    currentItem = nullptr;
}

void ShopManager::BuyWithAdvertisement(ShopItem& item) {
    // Owning "ad_remove" skips the video but not the cool-down, which the grant below starts in
    // both cases.
    if (GameStores::progress().GetInt(StoreKey::ad_remove, 0) > 0) {
        GrantAdvertisementOffer(item);
        currentItem = nullptr;
        return;
    }
    // The callback keeps a pointer because it can run after this call has returned; the offer must
    // still exist then.
    ShopItem* pressed = &item;
    RewardedAdvertisement::Show(watchingAds, answers_.Bind([this, pressed](engine::ShowResult result) {
        // The video pays the offer it was asked for, whatever was pressed while it played.
        currentItem = pressed;
        RewardAds(result);
    }));
}

// Needs currentItem set to the offer the video was shown for. A result other than Finished pays
// nothing and starts no cool-down, but the waiting state is cleared either way.
void ShopManager::RewardAds(engine::ShowResult result) {
    watchingAds = false;
    if (result == engine::ShowResult::Finished && currentItem != nullptr) GrantAdvertisementOffer(*currentItem);
    currentItem = nullptr;
}

// Chooses the payment by id and leaves the item's reward list alone. The gold amount is worked out
// at this moment, so a best raised while the video played already counts.
void ShopManager::GrantAdvertisementOffer(ShopItem& item) {
    CurrencyManager& ledger = CurrencyManager::instance();
    if (item.id == kGold) {
        ledger.Increase(Currency::골드, AdvertisementGold());
    } else if (item.id == kPotion) {
        ledger.Increase(Currency::공격력포션, kAdvertisementPotions);
    } else if (item.id == kMap) {
        ledger.Increase(Currency::주인의지도, kAdvertisementMaps);
    } else if (item.id == kCrystalAd) {
        ledger.Increase(Currency::크리스탈, kAdvertisementCrystals);
    }
    item.StartCooldown();
    Toast(kGranted);
}

void ShopManager::BuyInStore(ShopItem& item) {
    ShopItem* pressed = &item;
    const engine::PurchaseRequest request{item.id, item.name, item.priceLabel};
    // On failure currentItem is cleared only if it is still this offer, so another one pressed in
    // the meantime keeps its place. On success this offer is put back, because PurchaseSuccess
    // takes no argument.
    engine::Runtime::Get().purchases().Purchase(request, answers_.Bind([this, pressed](engine::PurchaseResult result) {
        if (result != engine::PurchaseResult::Purchased) {
            // Cancelled or failed: nothing was paid, so nothing is granted.
            if (currentItem == pressed) currentItem = nullptr;
            return;
        }
        currentItem = pressed;
        PurchaseSuccess();
    }));
}

void ShopManager::PurchaseSuccess() {
    if (currentItem == nullptr) return;
    ShopItem& item = *currentItem;
    KeyValueStore& progress = GameStores::progress();
    const bool pack = item.IsCrystalPack();
    // Has to be read before the flag is set further down, or the first purchase would look like a
    // repeat. A pack holding 500 pays 1000 the first time and 500 afterwards.
    const bool firstPack = pack && progress.GetInt(item.id, 0) == 0;
    for (const ShopItem::Reward& reward : item.rewards) Credit(reward, firstPack ? kFirstPackFactor : 1.0);

    // These two packages also remove advertisements, on top of the rewards credited above.
    if (item.id == kMapPackage || item.id == kPremiumPackage) {
        progress.SetInt(StoreKey::ad_remove, 1);
        if (ad_Itme != nullptr) ad_Itme->Refresh();
    }
    // A crystal pack is flagged as well, although it is no lasting item: the flag is what ends the
    // doubling.
    if (item.ablity || item.action || pack) {
        progress.SetInt(item.id, 1);
        if (specialPackage != nullptr) specialPackage->Refresh();
        PlayerInfomation& statistics = PlayerInfomation::instance();
        if (item.id == StoreKey::critical_20) {
            statistics.ItemCheck(PlayerInfomation::kCheckCritical);
        } else if (item.id == StoreKey::attackspeed_1) {
            statistics.ItemCheck(PlayerInfomation::kCheckFireRate);
        } else if (item.id == ShopItem::kSpecialPackage) {
            // The package marks each offer it contains as owned under that offer's own id. The
            // full statistics check waits until the loop has set all of them.
            for (ShopItem* contained : item.addReward) {
                if (contained == nullptr) continue;
                progress.SetInt(contained->id, 1);
                contained->Refresh();
            }
            statistics.ItemCheck(PlayerInfomation::kCheckAll);
        }
    }
    // Money was paid for this: the grant goes to the server at once, not at the next save.
    ServerManager::instance().DataSave(true);
    item.Refresh();
    currentItem = nullptr;
}

void ShopManager::Tap(std::int32_t type) {
    GameSystem::instance().ButtonSound();
    // An unknown page still clicks but leaves the open page as it was.
    if (type < 0 || static_cast<std::size_t>(type) >= popups.size()) return;
    // The two lists are checked separately, so a page may lack a tab highlight or a root. A
    // negative page becomes a huge index after the cast and fails both checks.
    const auto show = [this](std::int32_t page, bool shown) {
        const auto index = static_cast<std::size_t>(page);
        if (index < popups.size() && popups[index] != nullptr) {
            if (shown) {
                popups[index]->Open();
            } else {
                popups[index]->Close();
            }
        }
        if (index < tap_actives.size()) screen::SetShown(tap_actives[index], shown);
    };
    // The old page closes before the new one opens, so a tap on the page already open ends with it
    // shown.
    show(currentTap, false);
    currentTap = type;
    // The best gold may have grown since the last visit, so the amounts are rewritten before the
    // page appears.
    if (type == kGoldPage) Refresh();
    show(type, true);
}
