#include <gtest/gtest.h>

#include "battle/EnemyController.h"
#include "battle/SoftBar.h"
#include "core/CurrencyManager.h"
#include "core/StoreKeys.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "stages/BaseDefenseManager.h"
#include "support/BattleHarness.h"

namespace {

using testing_support::BattleHarness;

struct WaveStatistics {
    int wave;
    double zombieMaxHP;
    double zombieDamage;
    float zombieRunSpeed;
    double bossMaxHP;
    double bossDamage;
    float bossRunSpeed;
};

TEST(BaseDefenseManagerTest, StatisticsFollowTheWave) {
    const WaveStatistics cases[] = {
        {0, 9710.0, 62.0, 3.62f, 480500.0, 930.0, 3.31f},
        {1, 3346210.0, 8262.0, 4.62f, 167305500.0, 123930.0, 3.81f},
    };
    BattleHarness game;
    game.Begin();
    BaseDefenseManager& defense = BaseDefenseManager::instance();
    for (const WaveStatistics& expected : cases) {
        SCOPED_TRACE(expected.wave);
        defense.currentWave = expected.wave;
        defense.Refresh();
        EXPECT_EQ(defense.zombieMaxHP, expected.zombieMaxHP);
        EXPECT_EQ(defense.zombieDamage, expected.zombieDamage);
        EXPECT_FLOAT_EQ(defense.zombieRunSpeed, expected.zombieRunSpeed);
        EXPECT_EQ(defense.bossMaxHP, expected.bossMaxHP);
        EXPECT_EQ(defense.bossDamage, expected.bossDamage);
        EXPECT_FLOAT_EQ(defense.bossRunSpeed, expected.bossRunSpeed);
    }
}

TEST(BaseDefenseManagerTest, TwentiethKillBringsTheBossASecondLaterAndItsDeathTheNextWave) {
    BattleHarness game;
    game.EnterNormalBattle();
    game.stages().currentType = StageType::기지방어전;
    BaseDefenseManager& defense = BaseDefenseManager::instance();
    defense.Refresh();
    Spawner& spawner = game.spawner();
    spawner.MissionOff();
    spawner.RemoveAll();

    for (int kill = 0; kill < 19; ++kill) defense.zombieKill();
    EXPECT_EQ(defense.t_ZombieCount->text(), "좀비 처치 ( 19/20 )");
    EXPECT_FALSE(defense.ZombieCheckMark->activeSelf());
    defense.zombieKill();
    EXPECT_EQ(defense.t_ZombieCount->text(), "좀비 처치 ( 20/20 )");
    EXPECT_TRUE(defense.ZombieCheckMark->activeSelf());
    EXPECT_EQ(defense.zombieCount, 0);
    EXPECT_TRUE(spawner.bossHpBar->gameObject().activeSelf());
    EXPECT_EQ(spawner.bossHpBar->mainBar->fillAmount(), 1.0f);

    game.Seconds(0.9f);
    EXPECT_TRUE(spawner.UsingEnemyList.empty());
    game.Seconds(0.2f);
    ASSERT_EQ(spawner.UsingEnemyList.size(), 1u);
    EXPECT_TRUE(spawner.UsingEnemyList.front()->boss);
    EXPECT_EQ(spawner.UsingEnemyList.front()->maxHp, 480500.0);

    // First clear of wave 1: 300 crystals and a map besides the iron the enemy pays.
    defense.BossClear();
    EXPECT_EQ(defense.currentWave, 1);
    EXPECT_EQ(defense.t_MissionTitle->text(), "2 웨이브");
    EXPECT_EQ(defense.t_ZombieCount->text(), "좀비 처치 ( 0/20 )");
    EXPECT_EQ(game.progress().GetInt(StoreKey::BestBaseDefense), 1);
    EXPECT_EQ(CurrencyManager::instance().GetValue(Currency::크리스탈), 300.0);
    EXPECT_EQ(CurrencyManager::instance().GetValue(Currency::주인의지도), 1.0);
    EXPECT_EQ(defense.zombieMaxHP, 3346210.0);

    spawner.RemoveAll();
    game.Seconds(1.1f);
    EXPECT_EQ(spawner.UsingEnemyList.size(), 20u);

    // Beating wave 1 again in a later battle pays nothing extra.
    defense.currentWave = 0;
    defense.BossClear();
    EXPECT_EQ(CurrencyManager::instance().GetValue(Currency::크리스탈), 300.0);
    EXPECT_EQ(defense.total_TakeCristal, 300.0);
}

}  // namespace
