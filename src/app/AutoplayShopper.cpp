/*
 * Makes one shopping trip: opens the shop, takes the video offers, buys from a fixed wish list and
 * closes the shop again. Each offer is tested immediately before its button is pressed, so the
 * tests see the balance and video state that earlier presses left behind. Pressing goes through
 * the same named buttons and tabs as the shop's own screen, with the offer's page found by
 * climbing its parents.
 */
#include "app/AutoplayShopper.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/CurrencyManager.h"
#include "core/GameConfig.h"
#include "core/GameStores.h"
#include "core/StoreKeys.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "settings/ScaleController.h"
#include "shop/ShopManager.h"

namespace {

// The currency-paid items he buys, the first he can pay for first: doubled gold pays for
// everything after it, the cheap mods come next, the other doublings last.
constexpr std::array<std::string_view, 7> kWantedItems = {
    StoreKey::gold_x2, StoreKey::boots_mod, StoreKey::glove_mod,   StoreKey::gun_mod,
    StoreKey::blood_x2, StoreKey::force_x2, StoreKey::insignia_x2,
};

bool Pressable(const engine::GameObject* button) {
    return button != nullptr && button->activeInHierarchy() && button->GetComponent<engine::Button>() != nullptr;
}

bool PressNamed(std::string_view name) {
    engine::GameObject* object = engine::Scene::Current().Find(name);
    if (object == nullptr || object->GetComponent<engine::Button>() == nullptr) return false;
    return object->GetComponent<engine::Button>()->Click();
}

// The page whose root holds `object`, or -1.
int PageOf(const ShopManager& shop, const engine::GameObject& object) {
    // Climbs from the object itself to the root. The null test on page matters because a node
    // without a ScaleController could otherwise match an empty entry in popups.
    for (const engine::Transform* node = &object.transform(); node != nullptr; node = node->parent()) {
        const auto* page = node->gameObject().GetComponent<ScaleController>();
        const auto found = std::find(shop.popups.begin(), shop.popups.end(), page);
        if (page != nullptr && found != shop.popups.end()) return static_cast<int>(found - shop.popups.begin());
    }
    return -1;
}

}  // namespace

void AutoplayShopper::ShopAll() {
    ShopManager& shop = ShopManager::instance();
    // With no items or no working menu button the trip ends here, so the close button is pressed
    // only after the shop was opened.
    if (shop.items.empty() || !PressNamed("ShopMenu")) return;
    for (ShopItem* item : shop.items) {
        if (WantsVideo(shop, *item)) Press(shop, *item);
    }
    // The wish list is the outer loop, so its order decides what is bought first, whatever order
    // the shop holds its items in.
    for (const std::string_view wanted : kWantedItems) {
        for (ShopItem* item : shop.items) {
            if (item->id == wanted && WantsToBuy(*item)) Press(shop, *item);
        }
    }
    PressNamed("ShopScreenClose");
}

// Needs an item that passed WantsVideo or WantsToBuy, since buyButton and its Button are used
// unchecked. The page index doubles as the tab number: an offer on page 2 while tab 0 is open
// presses "ShopTab2" first. An offer on no page is skipped.
void AutoplayShopper::Press(ShopManager& shop, ShopItem& item) {
    const int page = PageOf(shop, *item.buyButton);
    if (page < 0) return;
    if (page != shop.currentTap && !PressNamed("ShopTab" + std::to_string(page))) return;
    item.buyButton->GetComponent<engine::Button>()->Click();
}

bool AutoplayShopper::WantsVideo(const ShopManager& shop, const ShopItem& item) const {
    if (item.purchaseType != ShopItem::PurchaseType::AD || !Pressable(item.buyButton) || item.Locked()) return false;
    // Without "ad_remove" each offer plays a video, and only one plays at a time.
    if (GameStores::progress().GetInt(StoreKey::ad_remove, 0) > 0) return true;
    return !shop.watchingAds && engine::Runtime::Get().advertising().IsReady(GameConfig::Get().rewardedPlacement);
}

// A balance equal to the price is enough: 100 pays for a price of 100.
bool AutoplayShopper::WantsToBuy(const ShopItem& item) const {
    if (item.purchaseType != ShopItem::PurchaseType::NORMAL || !Pressable(item.buyButton) || item.Granted()) return false;
    return CurrencyManager::instance().GetValue(item.price.currency) >= item.price.value;
}
