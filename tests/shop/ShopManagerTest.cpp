// The shop's rules on offers built by hand: what each kind of press pays and costs, the flags
// and displays it leaves, the cool-downs on the device clock, the videos and premium purchases
// that do not go through.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CurrencyManager.h"
#include "core/StoreKeys.h"
#include "engine/GameObject.h"
#include "engine/HeadlessAdvertising.h"
#include "engine/HeadlessPurchases.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "growth/PlayerInfomation.h"
#include "server/ServerManager.h"
#include "settings/ScaleController.h"
#include "shop/ShopManager.h"
#include "support/FakeGameServerClient.h"
#include "support/GameHarness.h"
#include "ui/GameSystem.h"
#include "ui/WarningController.h"
#include "ui/WarningManager.h"

namespace {

using testing_support::FakeGameServerClient;
using testing_support::GameHarness;
using Kind = ShopItem::PurchaseType;
using Operation = FakeGameServerClient::Operation;

// The alert for a video that cannot be shown, including one asked for while another is playing.
constexpr const char* kNoVideo = "광고가 모두 소진 되었습니다. 잠시 후 시도 해주세요";

// The messages, the ledger, the statistics' item bases, the cloud save on a scripted service and
// the shop; each test adds its offers and begins the scene. The harness's clock stands at
// 2026-12-22 21:00:00 local time (UTC+9).
class ShopManagerTest : public ::testing::Test {
protected:
    // Wires the managers that a grant passes through. The scene does not begin here, because the
    // offers of a test have to exist before the start, when the shop and the offers set up their
    // displays.
    ShopManagerTest() {
        engine::Scene& scene = game.scene();
        scene.CreateObject("GameSystem").AddComponent<GameSystem>();
        engine::GameObject& managers = scene.CreateObject("Managers");
        WarningManager& warnings = managers.AddComponent<WarningManager>();
        warnings.label = &game.Label("Toast");
        WarningController& alerts = managers.AddComponent<WarningController>();
        alerts.label = &game.Label("Alert");
        ledger = &managers.AddComponent<CurrencyManager>();
        statistics = &managers.AddComponent<PlayerInfomation>();
        // The mods write their base values into this list by the number of the statistic, so the
        // entries must exist before a purchase.
        statistics->statusUI.resize(8);
        game.progress().SetInt(StoreKey::LoginCount, 1);  // no first-start cloud check
        // The service answers from memory and counts its calls, which lets the tests see how often
        // a grant was saved.
        managers.AddComponent<ServerManager>().client = &service;
        // Only the two gold labels are set here. Pages, the special package and the advertisement
        // removal stay unset unless a test adds them.
        shop = &scene.CreateObject("Shop").AddComponent<ShopManager>();
        shop->t_Gold_AD = &game.Label("GoldAd");
        shop->t_Gold = &game.Label("Gold");
        // Videos can only be shown once the advertising has been initialised.
        game.runtime().advertising().Initialize("test", false);
    }

    // An offer with its buy and owned buttons, a badge, and a lock with its label.
    ShopItem& Offer(const std::string& id, Kind kind) {
        // The id is more than a name: it selects what is paid and is also the key of the owned
        // flag in the progress.
        engine::Scene& scene = game.scene();
        engine::GameObject& object = scene.CreateObject("Offer " + id);
        ShopItem& item = object.AddComponent<ShopItem>();
        item.id = id;
        item.name = id;
        item.purchaseType = kind;
        item.buyButton = &scene.CreateObject(id + " buy", &object);
        item.actionButton = &scene.CreateObject(id + " owned", &object);
        // The state of an offer that is neither owned nor locked: only the buy button is visible.
        // The badge stays visible too, until a first grant hides it.
        item.actionButton->SetActive(false);
        item.firstBuy = &scene.CreateObject(id + " badge", &object);
        item.lock_button = &scene.CreateObject(id + " lock", &object);
        item.lock_button->SetActive(false);
        // The label is a child of the lock, so it appears and disappears with it.
        item.t_time = &scene.CreateObject(id + " time", item.lock_button).AddComponent<engine::Text>();
        return item;
    }
    ShopItem& Timed(const std::string& id, float seconds) {
        ShopItem& item = Offer(id, Kind::AD);
        item.ad = true;
        // Each offer needs its own key, since the time of the last press is stored under it and
        // two offers sharing one would lock each other.
        item.timeSaveKey = "Time_" + id;
        // Length of the lock in seconds, counted from the stored press.
        item.lock_time = seconds;
        return item;
    }
    ShopItem& Paid(const std::string& id, Currency currency, double price) {
        ShopItem& item = Offer(id, Kind::NORMAL);
        item.price = {currency, price};
        // Marks the offer as one that is owned after the purchase and changes the statistics.
        item.action = item.ablity = true;
        return item;
    }

    // Both buttons are checked, because showing one without hiding the other would let an owned
    // item be bought again.
    static bool Owned(const ShopItem& item) { return !item.buyButton->activeSelf() && item.actionButton->activeSelf(); }
    static bool LockedShown(const ShopItem& item) { return item.lock_button->activeSelf() && !item.buyButton->activeSelf(); }
    double Balance(Currency currency) const { return ledger->GetValue(currency); }
    std::string Toast() const { return WarningManager::instance().label->text(); }
    std::string Alert() const { return WarningController::instance().label->text(); }
    // The harness runs with the headless services, so the cast is valid and gives access to queued
    // results and counters.
    engine::HeadlessAdvertising& ads() { return static_cast<engine::HeadlessAdvertising&>(game.runtime().advertising()); }
    engine::HeadlessPurchases& store() { return static_cast<engine::HeadlessPurchases&>(game.runtime().purchases()); }
    // Counts the writes of the player's own row, the only trace that a cloud save leaves here.
    int saves() const { return service.CallCount(Operation::SaveOwnRow); }

    GameHarness game;
    FakeGameServerClient service;
    CurrencyManager* ledger = nullptr;
    PlayerInfomation* statistics = nullptr;
    ShopManager* shop = nullptr;
};

TEST_F(ShopManagerTest, TheGoldOffersPayMultiplesOfTheBestKillGold) {
    // One round of the test: the record, the two labels and the two amounts that belong to it.
    struct Case {
        double bestTakeGold;
        const char* advertisementLabel;
        const char* paidLabel;
        double advertisementGold;
        double paidGold;
    };
    // Both offers carry the id "gold" and differ only in kind. The kind therefore has to decide
    // between the small and the large amount.
    ShopItem& byVideo = Offer("gold", Kind::AD);
    ShopItem& byCrystals = Offer("gold", Kind::NORMAL);
    byCrystals.price = {Currency::크리스탈, 10.0};
    // With advertisements removed the video offer pays within Buy(), so no frame has to pass.
    game.progress().SetInt(StoreKey::ad_remove, 1);
    game.Begin();
    // Without a record the amounts are fixed at 100 and 1000. With a record of 2.5 they are
    // multiples of it: 2.5 * 1000 is 2500 and 2.5 * 30000 is 75000. The letter A stands for
    // thousands, so these read 2.50A and 75A.
    for (const Case c : {Case{0.0, "골드 100", "골드 1A", 100.0, 1000.0}, Case{2.5, "골드 2.50A", "골드 75A", 2500.0, 75000.0}}) {
        SCOPED_TRACE(c.bestTakeGold);
        game.progress().SetDouble(StoreKey::BestTakeGold, c.bestTakeGold);
        // The labels are not tied to the record, so they have to be rewritten after it changes.
        shop->Refresh();
        EXPECT_EQ(shop->t_Gold_AD->text(), c.advertisementLabel);
        EXPECT_EQ(shop->t_Gold->text(), c.paidLabel);

        game.progress().SetDouble(StoreKey::Gold, 0.0);
        byVideo.Buy();
        EXPECT_EQ(Balance(Currency::골드), c.advertisementGold);
        // Cleared again, so the second check sees only the gold paid for crystals.
        game.progress().SetDouble(StoreKey::Gold, 0.0);
        ledger->Increase(Currency::크리스탈, 10.0);
        byCrystals.Buy();
        EXPECT_EQ(Balance(Currency::골드), c.paidGold);
        // The 10 crystals were spent in full. This also leaves the next round with none.
        EXPECT_EQ(Balance(Currency::크리스탈), 0.0);
    }
    // Neither gold offer is owned or sets a flag.
    EXPECT_FALSE(game.progress().HasKey("gold"));
}

TEST_F(ShopManagerTest, ACrystalPackPaysTwiceOnItsFirstGrantOnlyAndEachGrantIsSavedAtOnce) {
    ShopItem& pack = Offer("cristal_100", Kind::KRW);
    pack.rewards = {{Currency::크리스탈, 100.0}};
    pack.priceLabel = "1,200원";
    game.Begin();
    EXPECT_TRUE(pack.firstBuy->activeSelf());
    EXPECT_TRUE(pack.buyButton->activeSelf());

    // The headless store answers within the call, so the grant can be checked without running a
    // frame.
    pack.Buy();
    EXPECT_EQ(store().lastRequest().productId, "cristal_100");
    EXPECT_EQ(store().lastRequest().priceLabel, "1,200원");
    // The first grant pays 2 * 100. The flag set with it is what keeps the second one at 100, for
    // 300 in all.
    EXPECT_EQ(Balance(Currency::크리스탈), 200.0);
    EXPECT_EQ(game.progress().GetInt("cristal_100"), 1);
    EXPECT_FALSE(pack.firstBuy->activeSelf());
    EXPECT_TRUE(Owned(pack));  // the repeat button takes the buy button's place
    // A purchase for real money is saved with the grant itself, so that it does not depend on a
    // later save.
    EXPECT_EQ(saves(), 1);
    // The pending offer is cleared after the grant, so a later answer cannot pay it a second time.
    EXPECT_EQ(shop->currentItem, nullptr);

    pack.Buy();
    EXPECT_EQ(Balance(Currency::크리스탈), 300.0);
    EXPECT_EQ(saves(), 2);
}

// The id differs from the packs only in its case and its missing amount, so a loose comparison
// would give this offer the double first grant and a flag.
TEST_F(ShopManagerTest, TheAdvertisementCrystalOfferIsNoPack) {
    ShopItem& offer = Offer("CRISTAL", Kind::AD);
    game.progress().SetInt(StoreKey::ad_remove, 1);
    game.Begin();
    offer.Buy();
    // The second press goes through as well, because this offer has no lock time.
    offer.Buy();
    EXPECT_EQ(Balance(Currency::크리스탈), 100.0);  // 50 a grant, never doubled
    EXPECT_FALSE(game.progress().HasKey("CRISTAL"));
    EXPECT_TRUE(offer.firstBuy->activeSelf());  // left as it was built
    EXPECT_TRUE(offer.buyButton->activeSelf());
}

TEST_F(ShopManagerTest, WithAdvertisementsRemovedThePotionIsPaidAtOnceAndItsCooldownStarts) {
    ShopItem& potion = Timed("potion", 600.0f);
    game.progress().SetInt(StoreKey::ad_remove, 1);
    game.Begin();
    EXPECT_TRUE(potion.buyButton->activeSelf());

    potion.Buy();
    EXPECT_EQ(Balance(Currency::공격력포션), 1.0);
    EXPECT_EQ(Toast(), ShopManager::kGranted);
    EXPECT_EQ(ads().showCount(), 0);
    // The stamp is local time in whole seconds. It is what restores the lock after a restart.
    EXPECT_EQ(game.progress().GetString("Time_potion"), "2026-12-22 21:00:00");
    EXPECT_TRUE(LockedShown(potion));
    // The label is one second below the full 600 from the first moment on.
    EXPECT_EQ(potion.t_time->text(), "00:09:59");
}

TEST_F(ShopManagerTest, ATenMinuteCooldownCountsDownOnTheDeviceClockAndOpensTenMinutesAfterThePress) {
    // Pressed a second before the game started; the stamp has whole seconds.
    game.progress().SetString("Time_potion", "2026-12-22 20:59:59");
    // Without this a press would start a video, and the payment would wait for its end.
    game.progress().SetInt(StoreKey::ad_remove, 1);
    ShopItem& potion = Timed("potion", 600.0f);
    game.Begin();
    EXPECT_TRUE(LockedShown(potion));
    // The press was one second ago, so 599 seconds of the lock remain, and the label shows one
    // less.
    EXPECT_EQ(potion.t_time->text(), "00:09:58");

    potion.Buy();  // still locked: nothing happens
    // The refusal is silent: no payment and no message either.
    EXPECT_EQ(Balance(Currency::공격력포션), 0.0);
    EXPECT_EQ(Toast(), "");

    game.Seconds(1.0f);
    EXPECT_EQ(potion.t_time->text(), "00:09:57");
    // Running frames moves game time, which drives the label, while the fixed device clock stands
    // still. The clock is therefore advanced by the same 1 + 597.5 = 598.5 seconds in the next
    // step.
    game.Seconds(597.5f);
    game.runtime().device().AdvanceFixedTime(std::chrono::milliseconds(598500));
    EXPECT_EQ(potion.t_time->text(), "00:00:00");
    // The device clock reads 21:09:58.5 and the lock ends at 21:09:59, so half a second is still
    // missing although the label is already at zero.
    EXPECT_TRUE(LockedShown(potion));
    potion.Buy();
    EXPECT_EQ(Balance(Currency::공격력포션), 0.0);

    // Ten minutes after the press the offer is back, and a press goes through.
    game.Seconds(1.0f);
    // The clock now reads 21:09:59.5, past the end of the lock, so both the display and the press
    // agree that the offer is open.
    game.runtime().device().AdvanceFixedTime(std::chrono::milliseconds(1000));
    EXPECT_TRUE(potion.buyButton->activeSelf());
    EXPECT_FALSE(potion.lock_button->activeSelf());
    potion.Buy();
    EXPECT_EQ(Balance(Currency::공격력포션), 1.0);
    // The new press has stamped a new time, and the full lock starts over.
    EXPECT_TRUE(LockedShown(potion));
}

// The lock ends on the device's local clock, so the countdown is measured on it too: a device
// outside Korea shows the same ten minutes.
TEST_F(ShopManagerTest, TheCountdownAgreesWithTheLockInEveryTimeZone) {
    // The clock of the harness stands at 12:00 UTC, so the presses fall on 21:00, 12:00, 07:00 and
    // 01:00 of the next day in local time.
    const std::vector<int> offsetsInHours = {9, 0, -5, 13};
    std::vector<ShopItem*> offers;
    // One offer for each zone with its own stamp, so no lock from one round reaches the next.
    for (const int hours : offsetsInHours) offers.push_back(&Timed("potion" + std::to_string(hours), 600.0f));
    game.progress().SetInt(StoreKey::ad_remove, 1);
    game.Begin();
    // Taken once before the loop: the instant stays the same and only the offset changes.
    const engine::Device::UtcTime utc = game.runtime().device().UtcNow();
    for (std::size_t i = 0; i < offers.size(); ++i) {
        SCOPED_TRACE(offsetsInHours[i]);
        game.runtime().device().SetFixedTime(utc, std::chrono::hours(offsetsInHours[i]));
        offers[i]->Buy();
        EXPECT_TRUE(LockedShown(*offers[i]));
        // A countdown measured on a fixed Korean clock would be hours off in the second round,
        // where the stamp says 12:00 and Korea has 21:00.
        EXPECT_EQ(offers[i]->t_time->text(), "00:09:59");
    }
}

TEST_F(ShopManagerTest, AVideoNotWatchedToTheEndPaysNothingAndLeavesTheOfferOpen) {
    ShopItem& potion = Timed("potion", 600.0f);
    ShopItem& boots = Paid(StoreKey::boots_mod, Currency::크리스탈, 10.0);
    game.Begin();
    for (const engine::ShowResult result : {engine::ShowResult::Skipped, engine::ShowResult::Failed}) {
        SCOPED_TRACE(static_cast<int>(result));
        // Sets the outcome of the next video. It is delivered with the next frame, which leaves
        // time to press again in between.
        ads().QueueResult(result);
        potion.Buy();
        EXPECT_TRUE(shop->watchingAds);
        // The refused press must also leave the first video pending, so that its result still
        // reaches the shop.
        potion.Buy();  // a second video while the first plays is refused
        EXPECT_EQ(Alert(), kNoVideo);
        game.Frames(1);
        // The flag is cleared after a skipped or failed video too; if it stayed set, no further
        // video could start.
        EXPECT_FALSE(shop->watchingAds);
        EXPECT_EQ(Balance(Currency::공격력포션), 0.0);
        EXPECT_EQ(Toast(), "");
        EXPECT_EQ(shop->currentItem, nullptr);
        // Nothing was granted, so nothing is locked, now or after a restart.
        EXPECT_FALSE(game.progress().HasKey("Time_potion"));
        // Reads the stored stamp as a new start would. With no stamp the offer opens unlocked.
        potion.TimeInit();
        EXPECT_TRUE(potion.buyButton->activeSelf());
    }
    // Two videos for four presses: the refused ones never reached the advertising service.
    EXPECT_EQ(ads().showCount(), 2);

    // A video watched to the end pays the offer it was asked for, whatever was pressed meanwhile.
    potion.Buy();
    // Exactly the price of the boots, which are bought while the video is still running.
    ledger->Increase(Currency::크리스탈, 10.0);
    boots.Buy();
    // The video ends here. By now the boots have gone through the shop as well, so the potion has
    // to be remembered apart from the offer pressed last.
    game.Frames(1);
    EXPECT_EQ(Balance(Currency::공격력포션), 1.0);
    EXPECT_EQ(game.progress().GetInt(StoreKey::boots_mod), 1);
    EXPECT_EQ(Toast(), ShopManager::kGranted);
    EXPECT_TRUE(LockedShown(potion));
}

// Each offer is pressed twice, first with too little and then with exactly the price, so both
// sides of the limit are covered.
TEST_F(ShopManagerTest, AShortCurrencyIsNamedAndNothingChangesExactlyEnoughBuysTheItem) {
    struct Case {
        const char* id;
        Currency currency;
        double price;
        double balance;
        const char* refusal;
    };
    // The balances lie just below the price, or at nothing. 299.5 against 300 makes sure that a
    // fraction is not rounded up to enough.
    const std::vector<Case> cases = {
        {StoreKey::glove_mod, Currency::크리스탈, 100.0, 99.0, "크리스탈이(가) 부족합니다"},
        {StoreKey::gold_x2, Currency::골드, 1000.0, 0.0, "골드이(가) 부족합니다"},
        {StoreKey::T_Penetration, Currency::주인의휘장, 300.0, 299.5, "주인의휘장이(가) 부족합니다"},
    };
    std::vector<ShopItem*> offers;
    for (const Case& c : cases) {
        offers.push_back(&Paid(c.id, c.currency, c.price));
        // The same extra reward on each offer shows whether the rewards are paid together with the
        // item and held back on a refusal.
        offers.back()->rewards = {{Currency::주인의지도, 2.0}};
    }
    game.Begin();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.refusal);
        ledger->Increase(c.currency, c.balance);
        offers[i]->Buy();
        EXPECT_EQ(Toast(), c.refusal);
        // The refused press takes no part payment; the whole balance stays.
        EXPECT_EQ(Balance(c.currency), c.balance);
        EXPECT_EQ(Balance(Currency::주인의지도), 0.0);
        EXPECT_FALSE(game.progress().HasKey(c.id));
        EXPECT_FALSE(Owned(*offers[i]));
        // A refused offer must not stay pending, or the next grant could pay it.
        EXPECT_EQ(shop->currentItem, nullptr);

        // Fills up only the difference, for example 300 - 299.5 = 0.5, so the balance equals the
        // price. The comparison must accept equality.
        ledger->Increase(c.currency, c.price - c.balance);
        offers[i]->Buy();
        EXPECT_EQ(Toast(), ShopManager::kGranted);
        EXPECT_EQ(Balance(c.currency), 0.0);
        EXPECT_EQ(Balance(Currency::주인의지도), 2.0);
        EXPECT_EQ(game.progress().GetInt(c.id), 1);
        EXPECT_TRUE(Owned(*offers[i]));
        // Takes back the two maps just paid, because the next case expects none after its refusal.
        game.progress().SetDouble(StoreKey::BossMap, 0.0);
    }
    // The penetration rounds were counted into the textbook collection's refresh.
    EXPECT_TRUE(game.progress().HasKey(StoreKey::TextbookCount));
}

TEST_F(ShopManagerTest, EachModSetsItsStatisticsBaseAsSoonAsItIsBought) {
    struct Case {
        const char* id;
        Stauts stat;
        double base;
    };
    std::vector<ShopItem*> mods;
    const std::vector<Case> cases = {{StoreKey::glove_mod, Stauts::치명타확률, 20.0},
                                     {StoreKey::gun_mod, Stauts::사격속도, 2.0},
                                     {StoreKey::boots_mod, Stauts::이동속도, 4.0}};
    // Three mods at 1 gold each use up the 3 gold given below.
    for (const Case& c : cases) mods.push_back(&Paid(c.id, Currency::골드, 1.0));
    game.Begin();
    ledger->Increase(Currency::골드, 3.0);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].id);
        mods[i]->Buy();
        // Read straight after Buy() with no frame in between, so the purchase itself has to update
        // the statistics. The number of the statistic is its place in the list.
        EXPECT_EQ(statistics->statusUI[static_cast<std::size_t>(cases[i].stat)].defaultValue, cases[i].base);
    }
}

TEST_F(ShopManagerTest, TheSpecialPackageSetsEveryContainedFlagAndCountsAsOwnedThroughAnyOfThem) {
    ShopItem& ring = Offer(StoreKey::critical_20, Kind::KRW);
    ShopItem& magazine = Offer(StoreKey::attackspeed_1, Kind::KRW);
    // Both count as owned once their flag is set, and both change the statistics.
    for (ShopItem* item : {&ring, &magazine}) item->action = item->ablity = true;
    ShopItem& package = Offer("special_package", Kind::KRW);
    package.action = true;
    package.rewards = {{Currency::크리스탈, 3000.0}};
    package.addReward = {&ring, &magazine};
    // The shop has to know the package, because its contents are reached through this reference
    // and not just through the id.
    shop->specialPackage = &package;
    game.Begin();
    EXPECT_FALSE(Owned(package));

    // Owning one contained offer already makes the package owned: it would grant that one twice.
    game.progress().SetInt(StoreKey::attackspeed_1, 1);
    package.Refresh();
    // The package's own flag is not set here, so the owned state comes from the magazine alone.
    EXPECT_TRUE(Owned(package));
    // Zero counts as not owned, just like a missing key, so the package can be bought again for
    // the next part.
    game.progress().SetInt(StoreKey::attackspeed_1, 0);
    package.Refresh();
    ASSERT_FALSE(Owned(package));

    package.Buy();
    EXPECT_EQ(Balance(Currency::크리스탈), 3000.0);
    for (const char* flag : {StoreKey::critical_20, StoreKey::attackspeed_1, "special_package"}) {
        EXPECT_EQ(game.progress().GetInt(flag), 1) << flag;
    }
    // The contained offers show themselves as owned at once, although only the package was
    // pressed.
    EXPECT_TRUE(Owned(ring));
    EXPECT_TRUE(Owned(magazine));
    EXPECT_TRUE(Owned(package));
    // The full item check: the ring alone gives 30 % critical chance, the magazine alone 2.5.
    EXPECT_EQ(statistics->statusUI[static_cast<std::size_t>(Stauts::치명타확률)].defaultValue, 30.0);
    EXPECT_EQ(statistics->statusUI[static_cast<std::size_t>(Stauts::사격속도)].defaultValue, 2.5);
    // Three flags and the crystals belong to one grant, which is saved once.
    EXPECT_EQ(saves(), 1);
}

TEST_F(ShopManagerTest, TheMapPackageRemovesAdvertisements) {
    ShopItem& removal = Offer(StoreKey::ad_remove, Kind::KRW);
    removal.action = true;
    // The removal is not listed among the rewards of the package. The shop finds it through this
    // reference and refreshes its buttons after the grant.
    shop->ad_Itme = &removal;
    ShopItem& package = Offer("map_package", Kind::KRW);
    package.action = true;
    package.rewards = {{Currency::주인의지도, 30.0}, {Currency::크리스탈, 1000.0}};
    ShopItem& potion = Timed("potion", 600.0f);
    game.Begin();

    package.Buy();
    EXPECT_EQ(Balance(Currency::주인의지도), 30.0);
    EXPECT_EQ(Balance(Currency::크리스탈), 1000.0);
    EXPECT_EQ(game.progress().GetInt(StoreKey::ad_remove), 1);
    // The display follows the flag, so the player cannot pay for the removal separately
    // afterwards.
    EXPECT_TRUE(Owned(removal));
    EXPECT_TRUE(Owned(package));
    // The potion is pressed only to prove the removal: it pays within the call and no video is
    // shown.
    potion.Buy();
    EXPECT_EQ(Balance(Currency::공격력포션), 1.0);
    EXPECT_EQ(ads().showCount(), 0);
}

// Covers both ways a purchase can end without payment and then makes sure that they cost the
// player nothing.
TEST_F(ShopManagerTest, APremiumPurchaseThatIsNotMadeGrantsNothing) {
    ShopItem& pack = Offer("cristal_500", Kind::KRW);
    pack.rewards = {{Currency::크리스탈, 500.0}};
    game.Begin();
    for (const engine::PurchaseResult result : {engine::PurchaseResult::Cancelled, engine::PurchaseResult::Failed}) {
        SCOPED_TRACE(static_cast<int>(result));
        // Sets the answer to the next purchase. Once the queue is empty, as at the end of this
        // test, purchases succeed.
        store().QueueResult(result);
        pack.Buy();
        EXPECT_EQ(Balance(Currency::크리스탈), 0.0);
        EXPECT_FALSE(game.progress().HasKey("cristal_500"));
        EXPECT_TRUE(pack.firstBuy->activeSelf());
        EXPECT_EQ(shop->currentItem, nullptr);
        // Nothing changed, so there is nothing to save.
        EXPECT_EQ(saves(), 0);
    }
    pack.Buy();
    // The first grant is still doubled to 2 * 500, because the two attempts before it left no
    // flag.
    EXPECT_EQ(Balance(Currency::크리스탈), 1000.0);
    // The counter includes the cancelled and the failed attempt, so each press did reach the
    // store.
    EXPECT_EQ(store().purchaseCount(), 3);
}

TEST_F(ShopManagerTest, APageIsOpenedByScaleAndTheGoldPageRewritesTheGoldAmounts) {
    std::vector<ScaleController*> pages;
    // Five pages with their tab marks. Page 0 stays open, and the others are closed before the
    // scene begins.
    for (int i = 0; i < 5; ++i) {
        engine::GameObject& page = game.scene().CreateObject("Page " + std::to_string(i));
        pages.push_back(&page.AddComponent<ScaleController>());
        shop->popups.push_back(pages.back());
        shop->tap_actives.push_back(&game.scene().CreateObject("Tab mark " + std::to_string(i)));
        if (i > 0) {
            pages.back()->Close();
            shop->tap_actives.back()->SetActive(false);
        }
    }
    // A timed offer on a hidden page keeps counting down.
    ShopItem& potion = Timed("potion", 600.0f);
    // Page 4 is closed, so the offer below it sits at scale 0 for the whole test.
    potion.gameObject().SetParent(&pages[4]->gameObject());
    game.progress().SetInt(StoreKey::ad_remove, 1);
    game.Begin();
    // Starts the countdown at 00:09:59 while its page is hidden.
    potion.Buy();

    shop->Tap(2);
    EXPECT_EQ(shop->currentTap, 2);
    // A page is hidden by its scale alone. Its object stays active, since deactivating it would
    // stop the countdowns on it.
    EXPECT_EQ(pages[0]->transform().localScale(), glm::vec3(0.0f));
    EXPECT_EQ(pages[2]->transform().localScale(), glm::vec3(1.0f));
    EXPECT_TRUE(pages[0]->gameObject().activeSelf());
    EXPECT_FALSE(shop->tap_actives[0]->activeSelf());
    EXPECT_TRUE(shop->tap_actives[2]->activeSelf());

    game.progress().SetDouble(StoreKey::BestTakeGold, 2.5);
    // A new record alone does not change the label; it keeps the amount from the start until the
    // gold page is opened.
    EXPECT_EQ(shop->t_Gold->text(), "골드 1A");
    shop->Tap(ShopManager::kGoldPage);
    EXPECT_EQ(shop->t_Gold->text(), "골드 75A");
    EXPECT_EQ(shop->t_Gold_AD->text(), "골드 2.50A");

    // Valid pages are 0 to 4. The request is ignored as a whole, so the old page is not closed
    // first.
    shop->Tap(7);  // no such page: the open one stays
    EXPECT_EQ(shop->currentTap, ShopManager::kGoldPage);
    game.Seconds(2.0f);
    // Two seconds after 00:09:59, so the countdown went on although page 4 was never opened.
    EXPECT_EQ(potion.t_time->text(), "00:09:57");
}

}  // namespace
