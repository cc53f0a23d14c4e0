/*
 * Exercises how the character screen turns base values, stored levels, bullet growth, book
 * percentages and trained points into totals and labels, and how those totals reach the player and
 * his weapon. StatsField wires the objects together; a test sets store keys or bonuses, runs
 * Begin() for the creation steps, then calls Refresh() or ItemCheck() and reads the records.
 * Refresh(0) covers the whole list and Refresh(n) the n-th statistic, counted from one.
 * SetPlayerStatus() comes last, because it hands over totals that a refresh has already formed.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "battle/PlayerController.h"
#include "battle/WeaponController.h"
#include "core/StoreKeys.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "growth/BulletLab.h"
#include "growth/PlayerInfomation.h"
#include "growth/Stauts.h"
#include "growth/TextBookManager.h"
#include "growth/WeaponLab.h"
#include "support/ShooterField.h"

namespace {

// Filled by position in kStats, so the order of these fields matters. The two flags choose the
// label format: 1.0 with isFLoat reads "1.00", 5.0 with isPercentage reads "5%", and a record with
// neither flag reads as a plain whole number.
struct EditorStat {
    double base;
    bool isFLoat;
    bool isPercentage;
    float grow;  // the weapon-lab increase per level
};

// Editor records of the eight statistics, in Stauts order.
constexpr EditorStat kStats[kStautsCount] = {
    {10.0, false, false, 1.0f},   // damage
    {1.0, true, false, 0.05f},    // fire rate
    {5.0, false, true, 0.1f},     // critical chance
    {100.0, false, false, 10.0f}, // health
    {2.0, false, false, 1.0f},    // defence
    {0.5, true, false, 0.01f},    // move speed
    {150.0, false, true, 1.0f},   // critical damage
    {3.0, false, true, 0.1f},     // evasion
};

// Turns the enum into a zero-based subscript. It is valid for kStats, statusUI and upgradeUI alike
// only while the three keep the same order.
constexpr std::size_t Index(Stauts stat) { return static_cast<std::size_t>(stat); }

// The player on a hand-built field, with the statistics screen and the sources it reads. The
// labs and the collection only hold what a test sets: their object stays inactive so that their
// own creation steps never run.
class StatsField : public testing_support::ShooterField {
public:
    StatsField() {
        engine::GameObject& sources = scene().CreateObject("growth sources");
        sources.SetActive(false);
        lab = &sources.AddComponent<WeaponLab>();
        bullets = &sources.AddComponent<BulletLab>();
        books = &sources.AddComponent<TextBookManager>();
        weapon = &scene().CreateObject("gun").AddComponent<WeaponController>();
        player->weapon = weapon;

        info = &scene().CreateObject("character screen").AddComponent<PlayerInfomation>();
        info->weaponLab = lab;
        info->bulletLab = bullets;
        info->textbook = books;
        // One index fills both lists, so the upgrade at position i belongs to the statistic at
        // position i. Levels would raise the wrong statistic if either list were reordered.
        for (int i = 0; i < kStautsCount; ++i) {
            const EditorStat& editor = kStats[i];
            StatusUI record;
            record.name = std::string(StautsName(static_cast<Stauts>(i)));
            record.t_Value = &Label("value " + record.name);
            record.defaultValue = editor.base;
            record.isFLoat = editor.isFLoat;
            record.isPercentage = editor.isPercentage;
            info->statusUI.push_back(record);
            UpgradeUI upgrade;
            upgrade.GrowValue = editor.grow;
            // A key of its own for each upgrade lets SetLevel() raise one statistic without
            // touching the others.
            upgrade.SaveKey = "WeaponLab" + std::to_string(i);
            lab->upgradeUI.push_back(upgrade);
        }
    }

    // The reference points into the vector, so it must not be kept across a push_back or resize of
    // statusUI.
    StatusUI& Stat(Stauts stat) { return info->statusUI[Index(stat)]; }
    // Changes only the stored level. The total keeps its old value until a Refresh() that covers
    // the statistic.
    void SetLevel(Stauts stat, int level) { progress().SetInt(lab->upgradeUI[Index(stat)].SaveKey, level); }

    WeaponLab* lab = nullptr;
    BulletLab* bullets = nullptr;
    TextBookManager* books = nullptr;
    WeaponController* weapon = nullptr;
    PlayerInfomation* info = nullptr;
};

TEST(PlayerInfomationTest, EveryTotalIsItsBaseWithNothingOwned) {
    const char* const labels[kStautsCount] = {"10", "1.00", "5%", "100", "2", "0.50", "150%", "3%"};
    StatsField field;
    field.Begin();
    field.info->Refresh(0);
    for (int i = 0; i < kStautsCount; ++i) {
        SCOPED_TRACE(field.info->statusUI[static_cast<std::size_t>(i)].name);
        const StatusUI& record = field.info->statusUI[static_cast<std::size_t>(i)];
        // Exact comparison works here because no level, bonus or point is set: nothing is added
        // and the factors are one, so even 0.5 comes back unrounded.
        EXPECT_EQ(record.totalValue, kStats[i].base);
        EXPECT_EQ(record.t_Value->text(), labels[i]);
    }
}

TEST(PlayerInfomationTest, LevelledBasesFormTheGrowthInSinglePrecision) {
    constexpr int kLevel = 3;
    StatsField field;
    field.Begin();
    // Levels go into the store after Begin(), which shows that Refresh() reads them afresh. At
    // level 3 damage becomes (10 + 1 × 3) × (1 + 3) = 52, while the fire rate merely gains 0.05 ×
    // 3 and ends near 1.15.
    for (int i = 0; i < kStautsCount; ++i) field.SetLevel(static_cast<Stauts>(i), kLevel);
    field.info->Refresh(0);
    // Damage, health and defence also grow with the level itself.
    const double expected[kStautsCount] = {
        (10.0 + 3.0) * 4.0,
        1.0 + static_cast<double>(0.05f * 3.0f),
        5.0 + static_cast<double>(0.1f * 3.0f),
        (100.0 + 30.0) * 4.0,
        (2.0 + 3.0) * 4.0,
        0.5 + static_cast<double>(0.01f * 3.0f),
        150.0 + 3.0,
        3.0 + static_cast<double>(0.1f * 3.0f),
    };
    // Equality is deliberate: the 32-bit and 64-bit products differ by only a few billionths,
    // which a tolerance would hide.
    for (int i = 0; i < kStautsCount; ++i) {
        SCOPED_TRACE(field.info->statusUI[static_cast<std::size_t>(i)].name);
        EXPECT_EQ(field.info->statusUI[static_cast<std::size_t>(i)].totalValue, expected[i]);
    }
    // The widened 32-bit product, not the 64-bit one.
    EXPECT_NE(field.Stat(Stauts::사격속도).totalValue, 1.0 + 0.05 * 3.0);
}

TEST(PlayerInfomationTest, DamageTakesBulletBooksAndShootingThenRoundsIntoTheWeapon) {
    StatsField field;
    field.Begin();
    field.SetLevel(Stauts::데미지, 2);
    // Argument 1 means the first statistic, damage. Level 2 gives (10 + 2) × 3 = 36, the starting
    // value for the bonuses below.
    field.info->Refresh(1);
    EXPECT_EQ(field.Stat(Stauts::데미지).totalValue, 36.0);

    field.bullets->total_GrowValue = 5.0;
    field.books->total_Damage = 15.0;
    field.info->Refresh(1);
    // Bullet and book percentages are added before they multiply: 5 + 15 = 20, so 36 × 1.2 = 43.2.
    // Multiplying them one after the other would give about 43.47. The digits fall just short of
    // 43.2 because 0.01 as a 32-bit float is slightly below one hundredth.
    EXPECT_EQ(field.Stat(Stauts::데미지).totalValue, 43.19999983906746);
    EXPECT_EQ(field.Stat(Stauts::데미지).t_Value->text(), "43");

    field.progress().SetInt(StoreKey::Shooting, 2);
    field.info->Refresh(1);
    // Shooting is a separate factor of ten percent a point, applied on top: two points turn 43.2
    // into 43.2 × 1.2 = 51.84.
    EXPECT_NEAR(field.Stat(Stauts::데미지).totalValue, 51.84, 1e-6);

    // The refreshes so far covered damage alone. A full one fills the other totals before the
    // transfer, which then rounds 51.84 to 52 for the weapon.
    field.info->Refresh(0);
    field.info->SetPlayerStatus();
    EXPECT_EQ(field.weapon->damage, 52.0);
}

TEST(PlayerInfomationTest, HealthDefenceAndCriticalDamageTakeTheirOwnBonuses) {
    StatsField field;
    field.Begin();
    field.books->total_Hp = 10.0;
    field.books->total_Def = 50.0;
    field.progress().SetInt(StoreKey::Fighting, 1);
    field.progress().SetInt(StoreKey::Concentration, 3);
    field.info->Refresh(0);
    // Books and Fighting multiply in turn, 100 × 1.1 × 1.1 = 121; adding the percentages first
    // would give 120. The small shortfall again comes from 32-bit percentage factors.
    EXPECT_EQ(field.Stat(Stauts::생명력).totalValue, 120.99999991804361);
    // Only the book share applies here, 2 × 1.5 = 3. The Fighting point set above belongs to
    // health and would have made this 3.3.
    EXPECT_NEAR(field.Stat(Stauts::방어력).totalValue, 3.0, 1e-6);
    EXPECT_EQ(field.Stat(Stauts::치명타데미지).totalValue, 180.0);

    // Concentration is a flat addition after the book percentage: 150 × 1.1 + 30.
    field.books->total_CriticalDamage = 10.0;
    // Argument 7 is critical damage, the seventh statistic. Adding the points before the
    // percentage would give (150 + 30) × 1.1 = 198, so the expected 195 pins down the order.
    field.info->Refresh(7);
    EXPECT_NEAR(field.Stat(Stauts::치명타데미지).totalValue, 195.0, 1e-6);
}

TEST(PlayerInfomationTest, PlainStatisticsIgnoreBulletBooksAndPoints) {
    StatsField field;
    field.Begin();
    field.bullets->total_GrowValue = 50.0;
    field.books->total_Damage = field.books->total_Hp = field.books->total_Def = 50.0;
    field.books->total_CriticalDamage = 50.0;
    for (const char* key : {StoreKey::Shooting, StoreKey::Fighting, StoreKey::Concentration}) {
        field.progress().SetInt(key, 5);
    }
    // Every bonus source is non-zero at this point, so a bonus leaking into one of the four
    // statistics below would move its total away from the base.
    field.info->Refresh(0);
    for (Stauts stat : {Stauts::사격속도, Stauts::치명타확률, Stauts::이동속도, Stauts::회피율}) {
        SCOPED_TRACE(std::string(StautsName(stat)));
        EXPECT_EQ(field.Stat(stat).totalValue, kStats[Index(stat)].base);
    }
}

TEST(PlayerInfomationTest, RefreshCoversOnlyStatisticsThatHaveAnUpgrade) {
    StatsField field;
    // Leaves upgrades for positions 0 to 5, so critical damage and evasion, the last two
    // statistics, have none.
    field.lab->upgradeUI.resize(6);
    field.Begin();
    field.Stat(Stauts::회피율).t_Value->SetText("untouched");
    field.info->Refresh(0);
    // Asks for evasion directly: the missing upgrade must stop a single refresh just as it stops
    // the full one. Its total stays at the initial zero and its label keeps the marker text.
    field.info->Refresh(8);
    EXPECT_EQ(field.Stat(Stauts::이동속도).totalValue, 0.5);
    EXPECT_EQ(field.Stat(Stauts::치명타데미지).totalValue, 0.0);
    EXPECT_EQ(field.Stat(Stauts::회피율).totalValue, 0.0);
    EXPECT_EQ(field.Stat(Stauts::회피율).t_Value->text(), "untouched");
}

TEST(PlayerInfomationTest, TransferRoundsWholeStatisticsHalfToEven) {
    struct Case {
        double defence;
        double expected;
    };
    // Both cases are needed: rounding halves up would give 3 and 4, rounding them down 2 and 3,
    // while half to even gives 2 and 4. Health of 100.5 goes to 100 by the same rule.
    for (const Case& c : {Case{2.5, 2.0}, Case{3.5, 4.0}}) {
        SCOPED_TRACE(c.defence);
        StatsField field;
        field.Stat(Stauts::방어력).defaultValue = c.defence;
        field.Stat(Stauts::생명력).defaultValue = 100.5;
        field.Begin();
        field.info->Refresh(0);
        field.info->SetPlayerStatus();
        PlayerController& player = *field.player;
        EXPECT_EQ(player.def, c.expected);
        EXPECT_EQ(player.maxHp, 100.0);
        EXPECT_EQ(player.currentHp, 100.0);  // the player initialised himself with the new health
        EXPECT_EQ(field.weapon->damage, 10.0);
        EXPECT_EQ(player.criticalDamage, 150.0);
        EXPECT_EQ(player.attackSpeed, 1.0f);
        EXPECT_EQ(player.critical, 5.0f);
        // Fractional statistics cross over unrounded. Half to even would have turned this 0.5 into
        // 0 and left the player standing still.
        EXPECT_EQ(player.moveSpeed, 0.5f);
        EXPECT_EQ(player.evasion, 3.0f);
    }
}

TEST(PlayerInfomationTest, ItemCheckSetsBasesAndRefreshesPerItem) {
    // Base and total are listed apart because an item may set the base without refreshing the
    // total. A row such as "20, 5" means that the base changed to 20 while the shown total is
    // still the earlier 5.
    struct Case {
        int type;
        std::vector<const char*> flags;
        double criticalBase, criticalTotal;
        double fireRateBase, fireRateTotal;
        double moveSpeedBase, moveSpeedTotal;
    };
    const char* const all[] = {StoreKey::critical_20, StoreKey::glove_mod, StoreKey::attackspeed_1, StoreKey::gun_mod,
                               StoreKey::boots_mod};
    // Used with type 0, which checks every item, and with type 4, which matches no item and so
    // must change nothing.
    const std::vector<const char*> everything(std::begin(all), std::end(all));
    const Case cases[] = {
        {0, {StoreKey::critical_20, StoreKey::glove_mod}, 40, 40, 1, 1, 0.5, 0.5},
        {1, {StoreKey::critical_20}, 30, 30, 1, 1, 0.5, 0.5},
        {0, {StoreKey::glove_mod}, 20, 5, 1, 1, 0.5, 0.5},
        {1, {StoreKey::glove_mod}, 20, 5, 1, 1, 0.5, 0.5},
        {0, {StoreKey::attackspeed_1, StoreKey::gun_mod}, 5, 5, 3.5, 3.5, 0.5, 0.5},
        {0, {StoreKey::attackspeed_1}, 5, 5, 2.5, 2.5, 0.5, 0.5},
        {0, {StoreKey::gun_mod}, 5, 5, 2.5, 1, 0.5, 0.5},
        {2, {StoreKey::attackspeed_1, StoreKey::gun_mod}, 5, 5, 3, 3, 0.5, 0.5},
        {2, {StoreKey::attackspeed_1}, 5, 5, 2, 2, 0.5, 0.5},
        {2, {StoreKey::gun_mod}, 5, 5, 2, 1, 0.5, 0.5},
        {3, {StoreKey::boots_mod}, 5, 5, 1, 1, 4, 4},
        {0, everything, 40, 40, 3.5, 3.5, 4, 4},
        {1, {StoreKey::attackspeed_1, StoreKey::boots_mod}, 5, 5, 1, 1, 0.5, 0.5},
        {2, {StoreKey::critical_20, StoreKey::boots_mod}, 5, 5, 1, 1, 0.5, 0.5},
        {3, {StoreKey::critical_20, StoreKey::gun_mod}, 5, 5, 1, 1, 0.5, 0.5},
        {4, everything, 5, 5, 1, 1, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        std::string trace = "type " + std::to_string(c.type) + ":";
        for (const char* flag : c.flags) trace += std::string(" ") + flag;
        SCOPED_TRACE(trace);
        StatsField field;
        field.Begin();
        field.info->Refresh(0);
        // Flags are set after Begin() because creation checks items too, and after Refresh(0) so
        // that the totals start at 5, 1 and 0.5. A statistic whose item check skips the refresh
        // then still shows that starting total.
        for (const char* flag : c.flags) field.progress().SetInt(flag, 1);
        field.info->ItemCheck(c.type);
        EXPECT_EQ(field.Stat(Stauts::치명타확률).defaultValue, c.criticalBase);
        EXPECT_EQ(field.Stat(Stauts::치명타확률).totalValue, c.criticalTotal);
        EXPECT_EQ(field.Stat(Stauts::사격속도).defaultValue, c.fireRateBase);
        EXPECT_EQ(field.Stat(Stauts::사격속도).totalValue, c.fireRateTotal);
        EXPECT_EQ(field.Stat(Stauts::이동속도).defaultValue, c.moveSpeedBase);
        EXPECT_EQ(field.Stat(Stauts::이동속도).totalValue, c.moveSpeedTotal);
    }
}

TEST(PlayerInfomationTest, FullItemCheckReplacesTheFireRateOfASingleCheck) {
    StatsField field;
    field.Begin();
    field.progress().SetInt(StoreKey::attackspeed_1, 1);
    field.info->ItemCheck(2);
    EXPECT_EQ(field.Stat(Stauts::사격속도).totalValue, 2.0);
    // The full check sets its own value for this item, 2.5 against 2 from the single check. It
    // overwrites the base, so repeated checks do not pile up.
    field.info->ItemCheck(0);
    EXPECT_EQ(field.Stat(Stauts::사격속도).totalValue, 2.5);
}

TEST(PlayerInfomationTest, CreationChecksItemsAndShowsTheNickname) {
    StatsField field;
    engine::Text& top = field.Label("nickname top");
    engine::Text& profile = field.Label("nickname profile");
    // Both labels must be registered before Begin(), since the nickname is written during
    // creation.
    field.info->t_Nicknames = {&top, &profile};
    field.progress().SetString(StoreKey::Nickname, "생존자");
    field.progress().SetInt(StoreKey::glove_mod, 1);
    field.progress().SetInt(StoreKey::boots_mod, 1);
    field.Begin();
    EXPECT_EQ(top.text(), "생존자");
    EXPECT_EQ(profile.text(), "생존자");
    // The glove's base waits for the first full refresh; the boots refresh at once.
    EXPECT_EQ(field.Stat(Stauts::치명타확률).defaultValue, 20.0);
    EXPECT_EQ(field.Stat(Stauts::치명타확률).totalValue, 0.0);
    EXPECT_EQ(field.Stat(Stauts::이동속도).totalValue, 4.0);
    field.info->Refresh(0);
    EXPECT_EQ(field.Stat(Stauts::치명타확률).totalValue, 20.0);
}

}  // namespace
