#pragma once
// The shop's offers as content/shop.json gives them: the pages in tab order, each with its
// offers (contents, kind, price, flags, cool-down, the premium price label and a line of
// description). Loading is strict: an unknown currency or kind, a missing id, a bad price or
// amount, more contents than a card lists, a premium offer without its price label, a timed
// offer without its key or with a cool-down outside one day, a flag set by two offers, a
// contained offer that sets no flag, or the gold offers anywhere but the gold page is a
// ContentError naming the file and the offer.

#include <string>
#include <vector>

#include "shop/ShopItem.h"

class ShopContent {
public:
    // Offers a page shows at most: two rows of five cards.
    static constexpr std::size_t kMaxOffersPerPage = 10;
    // Contents a card lists at most, one line each.
    static constexpr std::size_t kMaxRewardsPerOffer = 3;

    struct Offer {
        std::string name;
        std::string id;
        std::vector<ShopItem::Reward> rewards;
        ShopItem::PurchaseType purchaseType = ShopItem::PurchaseType::NORMAL;
        ShopItem::Reward price;       // currency-paid offers
        std::string priceLabel;       // premium offers
        bool action = false;
        bool ablity = false;
        bool ad = false;
        std::string timeSaveKey;      // timed offers
        float lock_time = 0.0f;       // timed offers, whole seconds
        std::vector<std::string> addReward;  // ids of the offers "special_package" contains
        std::string descript;         // what the offer does, one or two short lines
    };

    struct Page {
        std::string title;
        std::vector<Offer> offers;
    };

    std::vector<Page> pages;

    static ShopContent Load();
};
