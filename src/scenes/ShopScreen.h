#pragma once
// Builds the shop: the ShopManager with one ShopItem per offer of content/shop.json (kept on
// objects of their own that are always active, so cool-downs count down with the shop closed),
// the shop screen of the base with a tab per page and the pages shown and hidden by scale, each
// offer's card (name, description, contents, price on the buy button, the owned or repeat
// button, the first-grant badge of a crystal pack, the lock with its countdown), and the base
// button 상점 that opens it. Object names are stable: "ShopMenu", "ShopScreen", "ShopTab" and
// "ShopPage" with the page number, and each card's parts under CardName.

#include <string>

#include "scenes/ShopContent.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine
class ShopManager;
class UiBuilder;

class ShopScreen {
public:
    static ShopManager& Build(engine::Scene& scene, UiBuilder& ui, engine::GameObject& baseCanvas,
                              const ShopContent& content);

    // "ShopCard_" + kind + "_" + id ("ShopCard_NORMAL_gold_x2"); its buttons add "Buy", "Owned"
    // and "Lock", the badge "Badge".
    static std::string CardName(const ShopContent::Offer& offer);
};
