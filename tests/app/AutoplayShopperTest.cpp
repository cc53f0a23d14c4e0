/*
 * Runs the autoplay shopper against a headless game and reads the outcome from the progress store,
 * the counters of the headless advertising and purchase services, and the warning labels. One test
 * gives the player ample gold and crystals and visits twice; the other leaves him without added
 * funds and with no video ready.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/AutoplayShopper.h"
#include "core/StoreKeys.h"
#include "engine/GameObject.h"
#include "engine/HeadlessAdvertising.h"
#include "engine/HeadlessPurchases.h"
#include "engine/Text.h"
#include "shop/ShopManager.h"
#include "support/BattleHarness.h"
#include "ui/WarningController.h"
#include "ui/WarningManager.h"

namespace {

using testing_support::BattleHarness;

// The flags that must each read 1 after a single visit by a player with enough currency.
constexpr const char* kDoublingsAndMods[] = {StoreKey::gold_x2,  StoreKey::blood_x2,  StoreKey::force_x2, StoreKey::insignia_x2,
                                             StoreKey::glove_mod, StoreKey::gun_mod, StoreKey::boots_mod};

TEST(AutoplayShopperTest, APlayerWhoCanPayBuysTheDoublingsAndModsAndWatchesOneVideoAtATime) {
    BattleHarness game;
    game.Begin();
    game.progress().SetDouble(StoreKey::Gold, 1e12);
    game.progress().SetDouble(StoreKey::Cristal, 1e6);
    auto& ads = static_cast<engine::HeadlessAdvertising&>(game.runtime().advertising());
    AutoplayShopper shopper;

    shopper.ShopAll();
    for (const char* flag : kDoublingsAndMods) EXPECT_EQ(game.progress().GetInt(flag), 1) << flag;
    EXPECT_EQ(ads.showCount(), 1);
    EXPECT_FALSE(game.scene().Find("ShopScreen")->activeSelf());
    // Never a premium offer, and nothing he was refused.
    EXPECT_EQ(static_cast<engine::HeadlessPurchases&>(game.runtime().purchases()).purchaseCount(), 0);
    EXPECT_EQ(WarningController::instance().label->text(), "");
    EXPECT_FALSE(game.progress().HasKey(StoreKey::ad_remove));

    // Each visit a video of the next offer whose cool-down is over.
    game.Frames(1);
    // An advertisement's result arrives in a later frame, so the frame run before this visit lets
    // the first video answer; until then its caller still counts as watching.
    shopper.ShopAll();
    game.Frames(1);
    EXPECT_EQ(ads.showCount(), 2);
    const auto& items = ShopManager::instance().items;
    const auto locked = std::count_if(items.begin(), items.end(), [](const ShopItem* item) { return item->Locked(); });
    // One locked offer for each of the two videos; the frame after the second visit lets its
    // result arrive before the count.
    EXPECT_EQ(locked, 2);
}

TEST(AutoplayShopperTest, APlayerWhoCannotPayBuysNothing) {
    BattleHarness game;
    game.Begin();
    auto& ads = static_cast<engine::HeadlessAdvertising&>(game.runtime().advertising());
    // Requesting a video now would raise the alert, so the unchanged alert label below shows that
    // the shopper did not even ask.
    ads.SetReady(false);
    AutoplayShopper().ShopAll();
    for (const char* flag : ShopManager::kItemFlags) EXPECT_EQ(game.progress().GetInt(flag), 0) << flag;
    EXPECT_EQ(ads.showCount(), 0);
    EXPECT_EQ(WarningController::instance().label->text(), "");
    // The toast is checked as well as the popup, because refusals elsewhere in the game are shown
    // there.
    EXPECT_EQ(WarningManager::instance().label->text(), "");
}

}  // namespace
