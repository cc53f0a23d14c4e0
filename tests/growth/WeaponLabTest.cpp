/*
 * Checks the cost, level, gold, toast and effect text of weapon upgrades by pressing them in a
 * small scene built anew for each case. A test creates a LabWorld, writes levels, gold or the
 * repeat flag into its saved progress, and only then calls Begin(), which reads them and fills the
 * labels. It then calls LevelUp(0) or Consecutive() and compares labels, progress and the totals
 * of the statistics screen. Row i of the lab, row i of the screen and entry i of kStats belong to
 * the same statistic, so the index links them.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/StoreKeys.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "growth/PlayerInfomation.h"
#include "growth/Stauts.h"
#include "growth/WeaponLab.h"
#include "support/GameHarness.h"
#include "ui/GameSystem.h"
#include "ui/WarningManager.h"

namespace {

// Reaching level L costs L cubed times this: 100 for level 1, 800 for level 2, 2700 for level 3.
constexpr double kCostFactor = 100.0;  // G of every upgrade
// The dearest press in these tests costs 61525 × 100 = 6,152,500, so this always covers it.
constexpr double kPlentyOfGold = 1e9;
// A total no refresh can produce: shows which statistics a press recomputed.
constexpr double kStale = -1.0;

// Source for both screens: base and isPercentage go into the StatusUI record, grow into the
// UpgradeUI row.
struct EditorStat {
    double base;
    bool isPercentage;
    float grow;
};

// Bases and increases per level of the eight statistics, in Stauts order.
constexpr EditorStat kStats[kStautsCount] = {
    {10.0, false, 1.0f}, {1.0, false, 0.05f}, {5.0, true, 0.1f}, {100.0, false, 10.0f},
    {2.0, false, 1.0f},  {0.5, false, 0.01f}, {150.0, true, 1.0f}, {3.0, true, 0.1f},
};

constexpr std::size_t Index(Stauts stat) { return static_cast<std::size_t>(stat); }

// The lab with its eight rows and the statistics screen it feeds, before Begin().
class LabWorld : public testing_support::GameHarness {
public:
    // Builds the objects without starting them, so a test can still change the limits and saved
    // values that Begin() reads. The click source and the toast label are kept, so that tests can
    // observe sounds and messages.
    LabWorld() {
        engine::GameObject& system = scene().CreateObject("system");
        click = &system.AddComponent<engine::AudioSource>();
        system.AddComponent<GameSystem>().audioSource = click;
        toastText = &Label("toast text");
        scene().CreateObject("warnings").AddComponent<WarningManager>().label = toastText;
        scene().CreateObject("ledger").AddComponent<CurrencyManager>();

        info = &scene().CreateObject("character screen").AddComponent<PlayerInfomation>();
        lab = &scene().CreateObject("weapon lab").AddComponent<WeaponLab>();
        lab->checkMark = &scene().CreateObject("check mark");
        info->weaponLab = lab;
        for (int i = 0; i < kStautsCount; ++i) {
            StatusUI record;
            record.defaultValue = kStats[i].base;
            record.isPercentage = kStats[i].isPercentage;
            info->statusUI.push_back(record);
            UpgradeUI upgrade;
            upgrade.name = "강화 " + std::to_string(i);
            upgrade.t_Title = &Label("title " + std::to_string(i));
            upgrade.t_Descript = &Label("effect " + std::to_string(i));
            upgrade.t_ConsomeGold = &Label("cost " + std::to_string(i));
            // The row is tied to its statistic by this name, while the screen's records go by
            // position, so both are derived from the same i.
            upgrade.GrowType = std::string(StautsName(static_cast<Stauts>(i)));
            upgrade.GrowValue = kStats[i].grow;
            upgrade.GoldGrowValue = kCostFactor;
            // One key per row keeps the levels apart: row 0 saves under WeaponLab0, row 7 under
            // WeaponLab7.
            upgrade.SaveKey = "WeaponLab" + std::to_string(i);
            lab->upgradeUI.push_back(upgrade);
        }
    }

    UpgradeUI& Upgrade(Stauts stat) { return lab->upgradeUI[Index(stat)]; }
    // Reads the saved level rather than a label. A row that was never pressed reads 0.
    int Level(Stauts stat) { return progress().GetInt(Upgrade(stat).SaveKey); }
    double Gold() { return CurrencyManager::instance().GetValue(Currency::골드); }
    void SetGold(double amount) { progress().SetDouble(StoreKey::Gold, amount); }
    // Call it between Begin() and the press: a total that is still -1 afterwards was not
    // recomputed.
    void MarkTotalsStale() {
        for (StatusUI& record : info->statusUI) record.totalValue = kStale;
    }

    engine::AudioSource* click = nullptr;
    engine::Text* toastText = nullptr;
    PlayerInfomation* info = nullptr;
    WeaponLab* lab = nullptr;
};

TEST(WeaponLabTest, PressCostsTheCubesOfTheLevelsItReaches) {
    struct Case {
        const char* name;
        bool repeat;
        // 0 means no limit: the first two cases level up from 0 with it.
        int limit;
        int level;
        // What the row asks before the press; nextCost is what it asks afterwards.
        double cost;
        bool costShowsMax;
        const char* refusal;  // nullptr when the press goes through
        int levelAfter;
        double nextCost;
        bool nextShowsMax;
    };
    // A press buys one level, or up to ten in repeat mode, cut off at the limit. From 0 to 10 the
    // cubes add up to 55² = 3025, from 10 to 20 to 210² - 55² = 41075; from 20 with limit 25 only
    // the cubes of 21 to 25 are paid. At the limit a single press still shows the cost of level
    // 26, while repeat mode has no level left to add up and shows MAX.
    const Case cases[] = {
        {"single", false, 0, 0, 100.0, false, nullptr, 1, 800.0, false},
        {"repeat without limit", true, 0, 0, 3025.0 * kCostFactor, false, nullptr, 10,
         (44100.0 - 3025.0) * kCostFactor, false},
        {"repeat up to the limit", true, 25, 20, (9261.0 + 10648.0 + 12167.0 + 13824.0 + 15625.0) * kCostFactor,
         false, nullptr, 25, 0.0, true},
        {"single at the limit", false, 25, 25, 26.0 * 26.0 * 26.0 * kCostFactor, false, "이미 최고 레벨입니다", 25,
         26.0 * 26.0 * 26.0 * kCostFactor, false},
        {"repeat at the limit", true, 25, 25, 0.0, true, "이미 최고 레벨입니다", 25, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabWorld world;
        // The limit, level and repeat flag must be set before Begin(), which works out the first
        // cost from them.
        world.Upgrade(Stauts::데미지).limit = c.limit;
        world.progress().SetInt(world.Upgrade(Stauts::데미지).SaveKey, c.level);
        world.progress().SetInt(StoreKey::Consecutive, c.repeat ? 1 : 0);
        world.SetGold(kPlentyOfGold);
        world.Begin();
        const UpgradeUI& upgrade = world.Upgrade(Stauts::데미지);
        // Exact comparison works because the costs are whole numbers far below 2^53.
        EXPECT_EQ(upgrade.totalConsomeGold, c.cost);
        EXPECT_EQ(upgrade.t_ConsomeGold->text(), c.costShowsMax ? "MAX" : CurrencyManager::ToCurrencyString(c.cost));

        world.lab->LevelUp(0);
        EXPECT_EQ(world.Level(Stauts::데미지), c.levelAfter);
        // A refusal must leave the gold untouched, though 1e9 would cover the 1,757,600 asked for
        // level 26.
        EXPECT_EQ(world.Gold(), c.refusal != nullptr ? kPlentyOfGold : kPlentyOfGold - c.cost);
        EXPECT_EQ(world.toastText->text(), c.refusal != nullptr ? c.refusal : "");
        EXPECT_EQ(upgrade.totalConsomeGold, c.nextCost);
        EXPECT_EQ(upgrade.t_ConsomeGold->text(),
                  c.nextShowsMax ? "MAX" : CurrencyManager::ToCurrencyString(c.nextCost));

        // Applies only to the press from 20 to 25, which went through and used up the limit: one
        // more press is refused and the level stays 25.
        if (c.refusal == nullptr && c.nextShowsMax) {
            world.lab->LevelUp(0);
            EXPECT_EQ(world.toastText->text(), "이미 최고 레벨입니다");
            EXPECT_EQ(world.Level(Stauts::데미지), c.levelAfter);
        }
    }
}

TEST(WeaponLabTest, SingleCostsReadAsPlainAmounts) {
    LabWorld world;
    world.SetGold(kPlentyOfGold);
    world.Begin();
    EXPECT_EQ(world.Upgrade(Stauts::데미지).t_ConsomeGold->text(), "100");
    // The title shows the saved level plus one, so a fresh row reads Lv.1.
    EXPECT_EQ(world.Upgrade(Stauts::데미지).t_Title->text(), "Lv.1 강화 0");
    world.lab->LevelUp(0);
    EXPECT_EQ(world.Upgrade(Stauts::데미지).t_ConsomeGold->text(), "800");
    EXPECT_EQ(world.Upgrade(Stauts::데미지).t_Title->text(), "Lv.2 강화 0");
}

TEST(WeaponLabTest, LevelUpRecomputesOnlyItsStatistic) {
    LabWorld world;
    world.SetGold(kPlentyOfGold);
    world.Begin();
    world.MarkTotalsStale();
    world.lab->LevelUp(0);
    EXPECT_EQ(world.click->playCount(), 1u);
    // (10 + 1 × 1) × 2
    EXPECT_EQ(world.info->statusUI[0].totalValue, 22.0);
    // Starts at 1 because row 0 is the one pressed; the other rows must keep the marker.
    for (std::size_t i = 1; i < world.info->statusUI.size(); ++i) {
        EXPECT_EQ(world.info->statusUI[i].totalValue, kStale) << i;
    }
}

TEST(WeaponLabTest, NotEnoughGoldSpendsNothing) {
    LabWorld world;
    // One short of the 100 that the first level costs.
    world.SetGold(99.0);
    world.Begin();
    world.MarkTotalsStale();
    world.lab->LevelUp(0);
    // The click sounds for a refused press as well.
    EXPECT_EQ(world.click->playCount(), 1u);
    EXPECT_EQ(world.toastText->text(), "골드가 부족합니다");
    EXPECT_EQ(world.Gold(), 99.0);
    EXPECT_EQ(world.Level(Stauts::데미지), 0);
    EXPECT_EQ(world.info->statusUI[0].totalValue, kStale);
}

TEST(WeaponLabTest, SwitchingRepeatModeRewritesEveryCost) {
    LabWorld world;
    world.Begin();
    EXPECT_FALSE(world.lab->consecutive);
    EXPECT_FALSE(world.lab->checkMark->activeSelf());

    world.lab->Consecutive();
    EXPECT_EQ(world.click->playCount(), 1u);
    EXPECT_TRUE(world.lab->checkMark->activeSelf());
    EXPECT_EQ(world.progress().GetInt(StoreKey::Consecutive), 1);
    // All rows stand at level 0 with the same factor, so one text, for 3025 × 100 = 302500, fits
    // each of them.
    const std::string repeatCost = CurrencyManager::ToCurrencyString(3025.0 * kCostFactor);
    for (const UpgradeUI& upgrade : world.lab->upgradeUI) {
        EXPECT_EQ(upgrade.t_ConsomeGold->text(), repeatCost) << upgrade.name;
    }

    // The second call switches back, and the saved flag and the costs must follow.
    world.lab->Consecutive();
    EXPECT_FALSE(world.lab->checkMark->activeSelf());
    EXPECT_EQ(world.progress().GetInt(StoreKey::Consecutive), 0);
    for (const UpgradeUI& upgrade : world.lab->upgradeUI) {
        EXPECT_EQ(upgrade.t_ConsomeGold->text(), "100") << upgrade.name;
    }
}

TEST(WeaponLabTest, CreationRestoresRepeatMode) {
    LabWorld world;
    world.progress().SetInt(StoreKey::Consecutive, 1);
    world.Begin();
    EXPECT_TRUE(world.lab->consecutive);
    EXPECT_TRUE(world.lab->checkMark->activeSelf());
    // The cost is that of ten levels, 302500, without any call to Consecutive().
    EXPECT_EQ(world.Upgrade(Stauts::회피율).totalConsomeGold, 3025.0 * kCostFactor);
}

TEST(WeaponLabTest, EffectShowsWhatThePressAdds) {
    struct Case {
        Stauts stat;
        int level;
        bool repeat;
        const char* effect;
    };
    // V(L) is the total at level L. For 데미지 and 생명력 it is (base + L × grow) × (L + 1), so the gain
    // rises with the level. The other two gain a plain grow per level: ten levels add 10 × 0.05 =
    // 0.5, even from level 4.
    const Case cases[] = {
        // V(1) - V(0) = (10 + 1) × 2 - 10
        {Stauts::데미지, 0, false, "데미지 <color=#F3CE94>12</color> 증가"},
        // V(10) - V(0) = (10 + 10) × 11 - 10
        {Stauts::데미지, 0, true, "데미지 <color=#F3CE94>210</color> 증가"},
        // V(3) - V(2) = (100 + 30) × 4 - (100 + 20) × 3
        {Stauts::생명력, 2, false, "생명력 <color=#F3CE94>160</color> 증가"},
        {Stauts::사격속도, 4, false, "사격속도 <color=#F3CE94>0.05</color> 증가"},
        {Stauts::사격속도, 4, true, "사격속도 <color=#F3CE94>0.5</color> 증가"},
        {Stauts::치명타확률, 0, false, "치명타확률 <color=#F3CE94>0.1%</color> 증가"},
        {Stauts::치명타확률, 0, true, "치명타확률 <color=#F3CE94>1%</color> 증가"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        LabWorld world;
        world.progress().SetInt(world.Upgrade(c.stat).SaveKey, c.level);
        world.progress().SetInt(StoreKey::Consecutive, c.repeat ? 1 : 0);
        world.Begin();
        EXPECT_EQ(world.Upgrade(c.stat).t_Descript->text(), c.effect);
        // Repeat mode leaves the title alone: it shows level + 1, not the level ten steps on.
        EXPECT_EQ(world.Upgrade(c.stat).t_Title->text(),
                  "Lv." + std::to_string(c.level + 1) + " " + world.Upgrade(c.stat).name);
    }
}

}  // namespace
