/*
 * Checks the ledger that keeps currency amounts in the progress store and shows them on labels.
 * Labels are attached before the scene begins, because the ledger fills them from the store when
 * it wakes; after that, each successful change writes the store and rewrites the labels of that
 * currency. The ledger keeps no amounts of its own, so the tests read results from the store as
 * well as through GetValue. Several tests put a marker text on a label first, since a marker that
 * survives proves the label was not rewritten.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CurrencyManager.h"
#include "core/StoreKeys.h"
#include "support/GameHarness.h"

namespace {

using testing_support::GameHarness;

class CurrencyManagerTest : public ::testing::Test {
protected:
    GameHarness game;
    CurrencyManager* ledger = nullptr;
    engine::Text* gold1 = nullptr;
    engine::Text* gold2 = nullptr;
    engine::Text* crystal = nullptr;
    engine::Text* potion = nullptr;
    engine::Text* iron = nullptr;

    // Builds the ledger with two gold labels, one crystal, potion and iron label, and wakes it.
    void Start() {
        // The ledger stays asleep until Begin, so a test can put values into the store before
        // calling Start and see how they are picked up.
        ledger = &game.scene().CreateObject("ledger").AddComponent<CurrencyManager>();
        gold1 = &game.Label("gold1");
        gold2 = &game.Label("gold2");
        crystal = &game.Label("crystal");
        potion = &game.Label("potion");
        iron = &game.Label("iron");
        ledger->t_Golds = {gold1, gold2};
        ledger->t_Crital = {crystal};
        ledger->t_DamagePotion = {potion};
        ledger->t_Iron = {iron};
        game.Begin();
    }
};

TEST_F(CurrencyManagerTest, FreshStoreShowsZeroEverywhere) {
    Start();
    // Currencies that were never stored read as zero and need no entry beforehand.
    for (Currency c : kAllCurrencies) EXPECT_EQ(ledger->GetValue(c), 0.0) << CurrencyName(c);
    EXPECT_EQ(gold1->text(), "0");
    EXPECT_EQ(crystal->text(), "0");
    EXPECT_EQ(potion->text(), "0");
}

TEST_F(CurrencyManagerTest, IncreaseWritesTheStoreAndOnlyThatCurrencysLabels) {
    Start();
    crystal->SetText("untouched");
    EXPECT_TRUE(ledger->Increase(Currency::골드, 1234567));
    EXPECT_EQ(game.progress().GetDouble(StoreKey::Gold), 1234567.0);
    // Gold is shortened with a letter per thousandfold step, A for thousands and B for millions:
    // 1234567 / 1000000 gives 1.23B. Crystals are written in full with grouping commas.
    EXPECT_EQ(gold1->text(), "1.23B");
    EXPECT_EQ(gold2->text(), "1.23B");
    EXPECT_EQ(crystal->text(), "untouched");

    EXPECT_TRUE(ledger->Increase(Currency::크리스탈, 1234567));
    EXPECT_EQ(crystal->text(), "1,234,567");
    EXPECT_EQ(gold1->text(), "1.23B");
}

// A decrease is all or nothing: 100.5 from 100 is refused and takes nothing, while exactly 100 is
// allowed and leaves zero.
TEST_F(CurrencyManagerTest, DecreaseTakesAtMostWhatIsStored) {
    Start();
    ledger->Increase(Currency::혈액샘플, 100);
    EXPECT_FALSE(ledger->Decrease(Currency::혈액샘플, 100.5));
    EXPECT_EQ(ledger->GetValue(Currency::혈액샘플), 100.0);
    EXPECT_TRUE(ledger->Decrease(Currency::혈액샘플, 100));
    EXPECT_EQ(ledger->GetValue(Currency::혈액샘플), 0.0);
    EXPECT_FALSE(ledger->Decrease(Currency::혈액샘플, 0.001));
}

TEST_F(CurrencyManagerTest, RefusedDecreaseLeavesLabelsAlone) {
    Start();
    ledger->Increase(Currency::골드, 50);
    gold1->SetText("marker");
    EXPECT_FALSE(ledger->Decrease(Currency::골드, 51));
    EXPECT_EQ(gold1->text(), "marker");
    EXPECT_EQ(game.progress().GetDouble(StoreKey::Gold), 50.0);
}

// Potions are stored as an integer, and each amount is cut to a whole number before it is compared
// or added. That is why 1.5 can be paid from a stock of 1, and why 3.99 adds 3.
TEST_F(CurrencyManagerTest, DamagePotionsCountWholePotions) {
    Start();
    ledger->Increase(Currency::공격력포션, 1);
    EXPECT_TRUE(ledger->Decrease(Currency::공격력포션, 1.5));  // 1.5 truncates to 1
    EXPECT_EQ(ledger->GetValue(Currency::공격력포션), 0.0);
    // The store remembers the type of each entry, so this read succeeds only if the potion count
    // was written as an integer.
    EXPECT_TRUE(game.progress().TryGetInt(StoreKey::DamagePotion).ok());

    potion->SetText("marker");
    EXPECT_TRUE(ledger->Increase(Currency::공격력포션, 0.9));  // adds nothing, still rewrites
    EXPECT_EQ(ledger->GetValue(Currency::공격력포션), 0.0);
    EXPECT_EQ(potion->text(), "0");

    ledger->Increase(Currency::공격력포션, 3.99);
    EXPECT_EQ(game.progress().GetInt(StoreKey::DamagePotion), 3);
    EXPECT_FALSE(ledger->Decrease(Currency::공격력포션, 4));
    EXPECT_EQ(ledger->GetValue(Currency::공격력포션), 3.0);
}

// The sum is far above the 32-bit range and must stop at 2147483647. Wrapping around would turn a
// large grant into a negative stock.
TEST_F(CurrencyManagerTest, HugePotionGrantsSaturateInsteadOfWrapping) {
    Start();
    ledger->Increase(Currency::공격력포션, 2147483000.0);
    ledger->Increase(Currency::공격력포션, 1e12);
    EXPECT_EQ(game.progress().GetInt(StoreKey::DamagePotion), 2147483647);
}

TEST_F(CurrencyManagerTest, ValueOutsideTheEnumChangesNothing) {
    Start();
    const auto bad = static_cast<Currency>(8);
    EXPECT_FALSE(ledger->Increase(bad, 10));
    // Taking 0 would be affordable for any real currency, so the refusal here comes from the
    // unknown value and not from a lack of funds.
    EXPECT_FALSE(ledger->Decrease(bad, 0));
    EXPECT_EQ(ledger->GetValue(bad), 0.0);
    EXPECT_FALSE(ledger->Increase(static_cast<Currency>(-1), 10));
}

TEST_F(CurrencyManagerTest, EveryOperationReadsTheStoreAnew) {
    Start();
    ledger->Increase(Currency::골드, 10);
    game.progress().SetDouble(StoreKey::Gold, 5000);  // a cloud load writes behind the ledger's back
    EXPECT_EQ(ledger->GetValue(Currency::골드), 5000.0);
    EXPECT_TRUE(ledger->Increase(Currency::골드, 1));
    // 5000 + 1 = 5001, which is 5.00 thousand at two decimals and is shown as 5A. An amount
    // remembered from before the outside write would have given 11.
    EXPECT_EQ(gold1->text(), "5A");
    EXPECT_EQ(ledger->GetValue(Currency::골드), 5001.0);
}

// Reading an integer entry as a double reports a wrong type instead of converting it. On waking,
// the ledger rewrites the entry under the same key as a double, so later reads find 500 and the
// player's iron is kept.
TEST_F(CurrencyManagerTest, IronStoredAsIntIsConvertedAtCreation) {
    game.progress().SetInt(StoreKey::Iron, 500);
    EXPECT_TRUE(game.progress().TryGetDouble(StoreKey::Iron).wrongType());
    Start();
    EXPECT_EQ(iron->text(), "500");
    const auto read = game.progress().TryGetDouble(StoreKey::Iron);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), 500.0);
}

// The expected texts differ by currency: gold is shortened, 1500 becoming 1.50A, crystals are
// grouped, and potions are plain.
TEST_F(CurrencyManagerTest, CreationFillsEveryLabelFromTheStore) {
    game.progress().SetDouble(StoreKey::Gold, 1500);
    game.progress().SetDouble(StoreKey::Cristal, 12345);
    game.progress().SetInt(StoreKey::DamagePotion, 7);
    Start();
    EXPECT_EQ(gold1->text(), "1.50A");
    EXPECT_EQ(gold2->text(), "1.50A");
    EXPECT_EQ(crystal->text(), "12,345");
    EXPECT_EQ(potion->text(), "7");
}

}  // namespace
