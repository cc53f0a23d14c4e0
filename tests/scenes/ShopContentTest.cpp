// The shop's content: the game's own file covers every flag the game reads, and a broken file
// is refused naming the offer.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GameContent.h"
#include "scenes/ShopContent.h"
#include "shop/ShopManager.h"
#include "support/TempDir.h"

namespace {

using Json = nlohmann::json;

// The smallest file the game accepts: four pages, the gold offers on the fourth.
Json SmallShop() {
    // The cases below reach into these pages by position, so the order of pages and offers
    // matters. The id "gold" appears twice on the last page, which is accepted because neither
    // offer sets a flag, while "gold_x2" has its action set and may be listed only once.
    return Json::parse(R"({ "pages": [
      { "title": "아이템", "offers": [ { "name": "골드 2배", "id": "gold_x2", "purchaseType": "NORMAL",
          "price": { "currency": "골드", "value": 10 }, "action": true } ] },
      { "title": "크리스탈", "offers": [ { "name": "한 줌", "id": "cristal_1", "purchaseType": "KRW",
          "priceLabel": "1,200원", "rewards": [ { "currency": "크리스탈", "value": 100 } ] } ] },
      { "title": "무료", "offers": [ { "name": "포션", "id": "potion", "purchaseType": "AD", "ad": true,
          "timeSaveKey": "ShopTime_potion", "lockTime": 600 } ] },
      { "title": "골드", "offers": [ { "name": "광고 골드", "id": "gold", "purchaseType": "AD" },
          { "name": "골드 상자", "id": "gold", "purchaseType": "NORMAL", "price": { "currency": "크리스탈", "value": 300 } } ] }
    ] })");
}

TEST(ShopContentTest, TheGamesShopSetsEveryItemFlagTheGameReads) {
    GameContent::SetDirectory(OUTPOST_CONTENT_DIR);
    const ShopContent content = ShopContent::Load();
    ASSERT_GE(content.pages.size(), 4u);
    // The pointers refer to offers inside content, which stays alive and unchanged for the whole
    // test.
    std::vector<const ShopContent::Offer*> offers;
    for (const ShopContent::Page& page : content.pages) {
        for (const ShopContent::Offer& offer : page.offers) offers.push_back(&offer);
    }
    for (const char* flag : ShopManager::kItemFlags) {
        // Having the right id is not enough: the offer must also carry an action or an ablity,
        // otherwise buying it would leave the flag unset.
        const bool set = std::any_of(offers.begin(), offers.end(), [flag](const ShopContent::Offer* offer) {
            return offer->id == flag && (offer->action || offer->ablity);
        });
        EXPECT_TRUE(set) << flag << " is set by no offer";
    }
    // These ids only have to be listed; whether they set a flag is not asked here.
    for (const char* id : {"map_package", "premium_package", "special_package", "potion", "map", "CRISTAL"}) {
        EXPECT_TRUE(std::any_of(offers.begin(), offers.end(), [id](const ShopContent::Offer* offer) { return offer->id == id; }))
            << id;
    }
}

TEST(ShopContentTest, ABrokenShopFileIsRefusedNamingTheOffer) {
    // Each case pairs a change to the small shop with a piece of the message it must cause. The
    // messages give the page and offer by index, counted from 0, and add the id in brackets when
    // the offer has one. In the "missing id" case there is none to show, so the message stops at
    // the index.
    struct Case {
        const char* what;
        std::function<void(Json&)> breakIt;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"unknown currency", [](Json& j) { j["pages"][0]["offers"][0]["price"]["currency"] = "다이아"; },
         "shop.json: pages[0].offers[0] (\"gold_x2\"): unknown currency \"다이아\""},
        {"missing id", [](Json& j) { j["pages"][0]["offers"][0].erase("id"); },
         "shop.json: pages[0].offers[0]: missing field \"id\""},
        {"free item", [](Json& j) { j["pages"][0]["offers"][0]["price"]["value"] = 0; },
         "shop.json: pages[0].offers[0] (\"gold_x2\"): \"price\" must be a positive amount"},
        {"no price", [](Json& j) { j["pages"][0]["offers"][0].erase("price"); },
         "shop.json: pages[0].offers[0] (\"gold_x2\"): missing field \"price\""},
        {"negative contents", [](Json& j) { j["pages"][1]["offers"][0]["rewards"][0]["value"] = -100; },
         "shop.json: pages[1].offers[0] (\"cristal_1\"): \"rewards\" must be a positive amount"},
        {"premium without its price", [](Json& j) { j["pages"][1]["offers"][0].erase("priceLabel"); },
         "shop.json: pages[1].offers[0] (\"cristal_1\"): missing field \"priceLabel\""},
        {"unknown kind", [](Json& j) { j["pages"][1]["offers"][0]["purchaseType"] = "FREE"; },
         "\"purchaseType\" must be KRW, AD or NORMAL, not \"FREE\""},
        {"a day's cool-down", [](Json& j) { j["pages"][2]["offers"][0]["lockTime"] = 86400; },
         "shop.json: pages[2].offers[0] (\"potion\"): \"lockTime\" must be whole seconds from 1 to 86399"},
        {"cool-down without its key", [](Json& j) { j["pages"][2]["offers"][0].erase("timeSaveKey"); },
         "shop.json: pages[2].offers[0] (\"potion\"): missing field \"timeSaveKey\""},
        {"gold on another page", [](Json& j) { j["pages"][0]["offers"].push_back(j["pages"][3]["offers"][0]); },
         "shop.json: pages[0].offers[1] (\"gold\"): the gold offers belong on the gold page"},
        {"one flag, two offers", [](Json& j) { j["pages"][2]["offers"].push_back(j["pages"][0]["offers"][0]); },
         "shop.json: offer \"gold_x2\" sets a flag and is listed twice"},
        {"contents that do not exist",
         [](Json& j) {
             // The package lists "potion" among its contents. The small shop does have a potion
             // offer, but without an action, so it sets no flag and cannot be part of a package.
             j["pages"][0]["offers"].push_back(Json::parse(R"({ "name": "스페셜", "id": "special_package",
                 "purchaseType": "KRW", "priceLabel": "19,900원", "action": true, "addReward": [ "potion" ] })"));
         },
         "shop.json: offer \"special_package\" contains \"potion\", which is no other offer that sets a flag"},
        {"three pages", [](Json& j) { j["pages"].erase(3); }, "shop.json: \"pages\" needs at least 4"},
    };
    // The folder holds nothing but the shop.json that load writes, so every load below reads the
    // file of the current case.
    testing_support::TempDir dir;
    GameContent::SetDirectory(dir.path());
    // Writes the given shop over the previous one, loads it and returns the refusal's message, or
    // an empty string when the shop is accepted. The unnamed stream is closed before the load
    // starts, so the file is complete by then.
    const auto load = [&](const Json& file) -> std::string {
        std::ofstream(dir.path() / "shop.json", std::ios::trunc) << file.dump();
        try {
            ShopContent::Load();
        } catch (const ContentError& refused) {
            return refused.what();
        }
        return "";
    };
    // The unbroken shop has to load first. If it did not, a case could be refused for a fault it
    // never introduced, so the test stops here.
    ASSERT_EQ(load(SmallShop()), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case breaks a fresh copy, so faults do not pile up and the order of the cases does
        // not matter.
        Json file = SmallShop();
        c.breakIt(file);
        // The text is searched for and not compared whole, which lets the "unknown kind" case
        // leave out the offer's position. The second load runs only on failure, to print the
        // message that did come.
        EXPECT_NE(load(file).find(c.error), std::string::npos) << load(file);
    }
}

}  // namespace
