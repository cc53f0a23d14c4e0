/*
 * Drives the unknown-area manager through its fields and buttons and compares what it computes,
 * displays and refuses with worked values. Every test gets its own BattleHarness, whose scene must
 * be started with Begin() before the manager is used; progress that start-up has to see is stored
 * before that call. Stages and boosts count from 0 while the screen counts from 1, so stage 0
 * reads as area 1 and boost 0 as x1. Refusals are observed through the toast label, and button
 * presses through the number of sounds played.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "battle/EnemyController.h"
#include "battle/Spawner.h"
#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/LevelSystem.h"
#include "core/StoreKeys.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "stages/StageManager.h"
#include "stages/UnknownManager.h"
#include "support/BattleHarness.h"
#include "ui/GameSystem.h"
#include "ui/WarningManager.h"

namespace {

using testing_support::BattleHarness;

// The accessors look the singletons up on each call, so nothing is fetched before the harness
// member has built the scene.
class UnknownManagerTest : public ::testing::Test {
protected:
    UnknownManager& unknown() { return UnknownManager::instance(); }
    const std::string& toast() { return WarningManager::instance().label->text(); }
    // A running total, so tests take a reading first and compare the difference.
    std::uint32_t clicks() { return GameSystem::instance().audioSource->playCount(); }
    void SetLevel(int level) { LevelSystem::instance().level = level; }

    BattleHarness game;
};

// Writes stage and boost straight into the fields, which bypasses the buttons' limits; Refresh()
// then has to derive every statistic from those two numbers.
TEST_F(UnknownManagerTest, StatisticsFollowTheAreaAndOnlyTheRewardsTheBoost) {
    struct Case {
        int stage;
        int boost;
        double zombieMaxHP, zombieDamage;
        float zombieRunSpeed;
        double zombieReward;
        double bossMaxHP, bossDamage;
        float bossRunSpeed;
        double bossReward, bossInsignia;
    };
    // The first two rows differ only in boost, and only rewards move, by boost + 1: 2000 x 3 =
    // 6000 and 20 x 3 = 60. The third row changes the area: 310 x 41 x 41 + 100 = 521210 health
    // for a zombie, and 30 x 521110 = 15633300 for the boss.
    const Case cases[] = {
        {0, 0, 1310.0, 22.0, 3.22f, 2000.0, 36300.0, 330.0, 3.11f, 60000.0, 20.0},
        {0, 2, 1310.0, 22.0, 3.22f, 6000.0, 36300.0, 330.0, 3.11f, 180000.0, 60.0},
        {1, 0, 521210.0, 2542.0, 3.82f, 3000.0, 15633300.0, 38130.0, 3.41f, 90000.0, 30.0},
    };
    game.Begin();
    for (const Case& c : cases) {
        // Labels a failure with stage and boost as two digits: 2 is the first area at boost 2, 10
        // is the second area unboosted.
        SCOPED_TRACE(c.stage * 10 + c.boost);
        unknown().currentStage = c.stage;
        unknown().rewardBoost = c.boost;
        unknown().Refresh();
        EXPECT_EQ(unknown().zombieMaxHP, c.zombieMaxHP);
        EXPECT_EQ(unknown().zombieDamage, c.zombieDamage);
        // Speeds are floats and get a rounding tolerance, whereas the double statistics must match
        // exactly.
        EXPECT_FLOAT_EQ(unknown().zombieRunSpeed, c.zombieRunSpeed);
        EXPECT_EQ(unknown().zombieTakeBlood, c.zombieReward);
        EXPECT_EQ(unknown().zombieTakeForce, c.zombieReward);
        // Zombies give no insignia at any boost; the boss alone pays them.
        EXPECT_EQ(unknown().zombieTakeInsignia, 0.0);
        EXPECT_EQ(unknown().bossMaxHP, c.bossMaxHP);
        EXPECT_EQ(unknown().bossDamage, c.bossDamage);
        EXPECT_FLOAT_EQ(unknown().bossRunSpeed, c.bossRunSpeed);
        EXPECT_EQ(unknown().bossTakeBlood, c.bossReward);
        EXPECT_EQ(unknown().bossTakeForce, c.bossReward);
        EXPECT_EQ(unknown().bossTakeInsignia, c.bossInsignia);
    }
}

// The displayed strings shorten thousands to the letter A, so 1310 health reads 1.31A and a 6000
// reward reads 6A.
TEST_F(UnknownManagerTest, TheWindowShowsTheAreaItsTwoColumnsTheBoostAndTheMapCost) {
    struct Case {
        int boost;
        const char* zombieReward;
        const char* bossReward;
        const char* insignia;
        const char* multiplier;
        const char* maps;
    };
    game.Begin();
    // The window opens from level 20, so the level has to be set before PopupOn().
    SetLevel(20);
    unknown().PopupOn();
    // Cases must stay in rising order of boost, because the loop only presses the button upwards
    // and carries the boost over from the previous case. Each step adds one to both multiplier and
    // map cost: boost 2 gives x3 for 3 maps.
    for (const Case c : {Case{0, "2A", "60A", "20", "x1", "1"}, Case{2, "6A", "180A", "60", "x3", "3"}}) {
        SCOPED_TRACE(c.boost);
        while (unknown().rewardBoost < c.boost) unknown().RewardNextButton();
        const UnknownManager::zombieUI& zombie = unknown().zombie_Info;
        const UnknownManager::zombieUI& boss = unknown().boss_Info;
        EXPECT_EQ(unknown().t_Title->text(), "미확인 제 1 구역");
        EXPECT_EQ(unknown().t_AreaStage->text(), "미확인 제 1 구역");
        EXPECT_EQ(game.spawner().t_UnknownTitle->text(), "미확인 제 1 구역 미션 현황");
        EXPECT_EQ(zombie.t_MaxHp->text(), "생명력 : 1.31A");
        EXPECT_EQ(zombie.t_Damage->text(), "공격력 : 22");
        EXPECT_EQ(zombie.t_RunSpeed->text(), "이동 속도 : 3.2");
        EXPECT_EQ(zombie.t_TakeBlood->text(), c.zombieReward);
        EXPECT_EQ(zombie.t_TakeForce->text(), c.zombieReward);
        EXPECT_EQ(zombie.t_TakeInsignia->text(), "0");
        EXPECT_EQ(boss.t_MaxHp->text(), "생명력 : 36.30A");
        EXPECT_EQ(boss.t_Damage->text(), "공격력 : 330");
        // The boss's speed is shown half again as fast: 3.11 x 1.5.
        EXPECT_EQ(boss.t_RunSpeed->text(), "이동 속도 : 4.7");
        EXPECT_EQ(boss.t_TakeBlood->text(), c.bossReward);
        EXPECT_EQ(boss.t_TakeForce->text(), c.bossReward);
        EXPECT_EQ(boss.t_TakeInsignia->text(), c.insignia);
        EXPECT_EQ(unknown().t_Boost->text(), c.multiplier);
        EXPECT_EQ(unknown().t_ConsomeMap->text(), c.maps);
    }
}

// The area of the last mission is selected at start-up and kept at entry, and its zombies come
// onto the field with its statistics.
TEST_F(UnknownManagerTest, TheLastMissionsAreaIsSelectedAtStartAndItsZombiesCarryItsStatistics) {
    // Both values go in before Begin(), since the manager picks its starting area while the scene
    // starts.
    game.progress().SetInt(StoreKey::UnknownStage, 3);
    game.progress().SetInt(StoreKey::BestUnknownStage, 3);
    game.Begin();
    EXPECT_EQ(unknown().currentStage, 3);
    EXPECT_EQ(unknown().rewardBoost, 0);
    EXPECT_EQ(unknown().zombieMaxHP, 9283010.0);  // 910 x 101 x 101 + 100
    EXPECT_EQ(unknown().t_AreaStage->text(), "미확인 제 4 구역");

    // Entry at boost 0 costs one map, so exactly one is granted.
    CurrencyManager::instance().Increase(Currency::주인의지도, 1.0);
    game.stages().GoToUnknwonArea();
    // 1.1 seconds is 66 frames at 1/60 s; with the extra frame the entry's waits are over and the
    // first zombie is on the field.
    game.Seconds(1.1f);
    game.Frames(1);
    EXPECT_EQ(game.progress().GetInt(StoreKey::UnknownStage), 3);
    // An assertion rather than an expectation: calling front() on an empty list would be
    // undefined.
    ASSERT_FALSE(game.spawner().UsingEnemyList.empty());
    const EnemyController& zombie = *game.spawner().UsingEnemyList.front();
    EXPECT_EQ(zombie.maxHp, 9283010.0);
    // The fourth area's unboosted reward, 1000 x (3 + 2); unknown-area zombies carry no gold.
    EXPECT_EQ(zombie.takeBlood, 5000.0);
    EXPECT_EQ(zombie.takeGold, 0.0);
}

TEST_F(UnknownManagerTest, TheWindowAndTheSpecialLaboratoryOpenFromLevel20) {
    struct Case {
        int level;
        bool opens;
    };
    game.Begin();
    // Level 19 and level 20 straddle the limit, so an off-by-one in either direction fails one of
    // the cases.
    for (const Case c : {Case{19, false}, Case{20, true}}) {
        SCOPED_TRACE(c.level);
        SetLevel(c.level);
        const std::uint32_t before = clicks();
        unknown().PopupOn();
        EXPECT_EQ(unknown().popup->activeSelf(), c.opens);
        EXPECT_EQ(unknown().character_Info->activeSelf(), c.opens);
        if (!c.opens) {
            EXPECT_EQ(toast(), "미확인 구역은 레벨 20부터 이용 가능합니다");
        }
        // Both windows show the same character panel, so it is hidden again here; otherwise the
        // laboratory's check could pass on what the first window left open.
        unknown().popup->SetActive(false);
        unknown().character_Info->SetActive(false);

        unknown().SpecialLabOn();
        EXPECT_EQ(unknown().special_Lab->activeSelf(), c.opens);
        EXPECT_EQ(unknown().character_Info->activeSelf(), c.opens);
        if (!c.opens) {
            EXPECT_EQ(toast(), "특수연구소는 레벨 20부터 이용 가능합니다");
        }
        unknown().special_Lab->SetActive(false);
        unknown().character_Info->SetActive(false);
        // A refused press clicks too, so both levels count two sounds.
        EXPECT_EQ(clicks(), before + 2);
    }
}

// The lower limits hold silently, while the upper area limit answers with a toast naming the area
// still to be won.
TEST_F(UnknownManagerTest, BrowsingStopsAtTheFirstAreaAtTheBestWonAndAtBoostX1) {
    game.Begin();
    SetLevel(20);
    unknown().PopupOn();
    const std::uint32_t before = clicks();

    unknown().PrevButton();
    unknown().RewardPrevButton();
    EXPECT_EQ(unknown().currentStage, 0);
    EXPECT_EQ(unknown().rewardBoost, 0);
    EXPECT_EQ(toast(), "");
    unknown().NextButton();
    EXPECT_EQ(unknown().currentStage, 0);
    EXPECT_EQ(toast(), "미확인 제1구역의 임무를 클리어 해야합니다");

    // Stored after Begin(), so NextButton() must consult the current record when pressed. A best
    // of 2 lets browsing reach stage 2, shown as area 3, and the third press is refused.
    game.progress().SetInt(StoreKey::BestUnknownStage, 2);
    unknown().NextButton();
    unknown().NextButton();
    EXPECT_EQ(unknown().currentStage, 2);
    EXPECT_EQ(unknown().t_Title->text(), "미확인 제 3 구역");
    EXPECT_EQ(unknown().zombieMaxHP, 3075110.0);  // 610 x 71 x 71 + 100
    unknown().NextButton();
    EXPECT_EQ(unknown().currentStage, 2);
    EXPECT_EQ(toast(), "미확인 제3구역의 임무를 클리어 해야합니다");
    unknown().PrevButton();
    EXPECT_EQ(unknown().t_AreaStage->text(), "미확인 제 2 구역");

    // The boost has no top of its own: the entry refuses what the maps cannot pay.
    for (int i = 0; i < 4; ++i) unknown().RewardNextButton();
    // Four steps up and one down leave boost 3, hence x4 and 4 maps, although this test never
    // granted any map.
    unknown().RewardPrevButton();
    EXPECT_EQ(unknown().rewardBoost, 3);
    EXPECT_EQ(unknown().t_Boost->text(), "x4");
    EXPECT_EQ(unknown().t_ConsomeMap->text(), "4");
    // Seven area presses and five boost presses, including those that changed nothing.
    EXPECT_EQ(clicks(), before + 12);
}

}  // namespace
