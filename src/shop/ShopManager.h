#pragma once
// The shop: it takes the presses of the offers and grants them. A currency-paid offer is
// debited and credited at once; an advertisement offer is granted by its id when the video was
// watched to the end (at once for a player who owns "ad_remove"); a premium offer goes through
// the store and is granted when it reports the purchase, then the progress is saved to the
// server. Grants set the item flags that the battle and the statistics read. It also switches
// the shop's pages and writes the two gold offers' amounts. It builds no screen.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/StoreKeys.h"
#include "engine/Advertising.h"
#include "engine/Behaviour.h"
#include "engine/PurchaseService.h"
#include "server/AnswerGuard.h"
#include "shop/ShopItem.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
class ScaleController;

class ShopManager : public engine::Behaviour {
public:
    static ShopManager& instance();

    // The page whose opening rewrites the gold amounts.
    static constexpr std::int32_t kGoldPage = 3;
    static constexpr std::string_view kGranted = "구매하신 상품 지급이 완료 되었습니다";
    // Follows the missing currency's name: "크리스탈이(가) 부족합니다".
    static constexpr std::string_view kShortSuffix = "이(가) 부족합니다";

    // Offers with rules of their own, by id.
    static constexpr std::string_view kGold = "gold";
    static constexpr std::string_view kPotion = "potion";
    static constexpr std::string_view kMap = "map";
    static constexpr std::string_view kCrystalAd = "CRISTAL";
    static constexpr std::string_view kMapPackage = "map_package";
    static constexpr std::string_view kPremiumPackage = "premium_package";

    // Every item flag that a grant can set and another screen reads, as the headless summary
    // lists the owned ones.
    static constexpr std::array<const char*, 12> kItemFlags = {
        StoreKey::ad_remove,   StoreKey::gold_x2,       StoreKey::blood_x2,  StoreKey::force_x2,
        StoreKey::insignia_x2, StoreKey::attackpotion_auto, StoreKey::critical_20, StoreKey::glove_mod,
        StoreKey::attackspeed_1, StoreKey::gun_mod,     StoreKey::boots_mod, StoreKey::T_Penetration,
    };

    std::int32_t currentTap = 0;                  // the open page
    std::vector<engine::GameObject*> tap_actives;  // per page, the highlight of its tab
    std::vector<ScaleController*> popups;          // per page, its root (hidden by scale)
    ShopItem* currentItem = nullptr;               // the offer being processed
    ShopItem* ad_Itme = nullptr;                   // the offer that shows "ad_remove" owned
    ShopItem* specialPackage = nullptr;            // the offer "special_package"
    bool watchingAds = false;                      // an advertisement asked for here has not answered
    engine::Text* t_Gold_AD = nullptr;             // contents of the advertisement gold offer
    engine::Text* t_Gold = nullptr;                // contents of the currency-paid gold offer
    std::vector<ShopItem*> items;                  // every offer, page by page

    // At creation: the gold amounts.
    void Awake() override;

    // Rewrites the two gold offers' amounts.
    void Refresh();
    // A press of `item`, paid as `purchaseType` says.
    void Buy(ShopItem* item, ShopItem::PurchaseType purchaseType);
    // The rewarded advertisement's answer for the offer being processed.
    void RewardAds(engine::ShowResult result);
    // Grants the premium offer being processed.
    void PurchaseSuccess();
    // Opens page `type`.
    void Tap(std::int32_t type);

    // Gold of the advertisement offer and of the currency-paid offer: multiples of the best gold
    // one zombie has paid, with a floor for a player who has not fought yet.
    static double AdvertisementGold();
    static double PaidGold();

private:
    void BuyWithCurrency(ShopItem& item);
    void BuyWithAdvertisement(ShopItem& item);
    void BuyInStore(ShopItem& item);
    // The grant of an advertisement offer by its id, its new cool-down and the confirmation.
    void GrantAdvertisementOffer(ShopItem& item);

    AnswerGuard answers_;
};
