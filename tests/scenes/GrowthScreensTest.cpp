#include <gtest/gtest.h>

#include "core/LevelSystem.h"
#include "engine/Text.h"
#include "growth/BulletLab.h"
#include "growth/PlayerInfomation.h"
#include "growth/SoldierLab.h"
#include "growth/StatusManager.h"
#include "growth/TextBookManager.h"
#include "growth/WeaponLab.h"
#include "support/BattleHarness.h"

namespace {

using testing_support::BattleHarness;

// A new player's main scene: every growth label is bound and written at start-up, so the
// screens show the stored state before the player touches anything.
TEST(GrowthScreensTest, ANewPlayersScreensShowTheStartingState) {
    BattleHarness game;
    game.Begin();
    PlayerInfomation& info = PlayerInfomation::instance();
    ASSERT_EQ(info.statusUI.size(), 8u);
    EXPECT_EQ(info.statusUI[0].t_Value->text(), "40");
    EXPECT_EQ(info.statusUI[1].t_Value->text(), "1.00");
    EXPECT_EQ(info.statusUI[6].t_Value->text(), "150%");

    EXPECT_EQ(info.weaponLab->upgradeUI[0].t_Title->text(), "Lv.1 총열 강화");
    EXPECT_EQ(info.weaponLab->upgradeUI[0].t_ConsomeGold->text(), "5");
    EXPECT_EQ(info.bulletLab->bullets[0].t_EquipButton->text(), "장착중");
    EXPECT_EQ(info.bulletLab->bullets[1].t_ConsomeBlood->text(), "30");
    EXPECT_EQ(info.soldierLab->soldiers[0].t_EquipButton->text(), "출정");
    EXPECT_EQ(TextBookManager::instance().t_Count->text(), "습득 한 교본 개수 : <color=#F3CE94>0</color>개");
    EXPECT_EQ(StatusManager::instance().t_StatPoint->text(), "0");
    EXPECT_EQ(LevelSystem::instance().t_exp->text(), "0.0000%");
    for (engine::Text* label : LevelSystem::instance().t_level) EXPECT_EQ(label->text(), "1");
}

TEST(GrowthScreensTest, ALevelGainedShowsItsStatPointsOnTheStatScreenAtOnce) {
    BattleHarness game;
    game.Begin();
    LevelSystem::instance().OnEnemyKilled(160.0);  // the table's threshold of level 5
    ASSERT_EQ(LevelSystem::instance().level, 5);
    EXPECT_EQ(StatusManager::instance().t_StatPoint->text(), "12");  // three for each of 4 levels
}

}  // namespace
