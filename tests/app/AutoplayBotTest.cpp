#include <gtest/gtest.h>

#include "app/AutoplayBot.h"
#include "core/StoreKeys.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "support/BattleHarness.h"
#include "ui/GameSystem.h"

namespace {

using testing_support::BattleHarness;

class BotRun {
public:
    BotRun(BattleHarness& game, NewPlayerStatistics statistics) : game_(&game), bot_(game.runtime(), statistics) {}

    void Frame() {
        bot_.BeforeFrame();
        game_->Frames(1);
        bot_.AfterFrame();
    }
    void Seconds(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / BattleHarness::kFrame + 0.5f); ++i) Frame();
    }
    const AutoplayBot& bot() const { return bot_; }

private:
    BattleHarness* game_;
    AutoplayBot bot_;
};

TEST(AutoplayBotTest, AFallenPlayerReadsTheDefeatSummaryThenGoesOutAgain) {
    BattleHarness game;
    game.Begin();
    // Unable to get away and too weak to win: the zombies reach him.
    NewPlayerStatistics weak = game.content().newPlayer;
    weak.maxHp = 5.0;
    weak.damage = 1.0;
    weak.moveSpeed = 0.0f;
    BotRun run(game, weak);

    run.Seconds(2.0f);
    EXPECT_FALSE(GameSystem::instance().pause);
    for (int frame = 0; frame < 60 * 120 && !game.player().death; ++frame) run.Frame();
    ASSERT_TRUE(game.player().death);

    StageManager& stages = game.stages();
    run.Seconds(1.9f);
    EXPECT_FALSE(stages.returnPopup->activeSelf());
    run.Seconds(0.2f);
    ASSERT_TRUE(stages.returnPopup->activeSelf());
    EXPECT_EQ(stages.t_ReturnTitle->text(), "부상을 당해 베이스로 복귀합니다");
    EXPECT_FALSE(stages.returnCloseButton->activeSelf());

    run.Seconds(1.6f);
    EXPECT_FALSE(stages.returnPopup->activeSelf());
    EXPECT_TRUE(GameSystem::instance().pause);
    EXPECT_FALSE(game.player().death);
    EXPECT_TRUE(game.spawner().UsingEnemyList.empty());
    EXPECT_EQ(game.player().transform().position(), glm::vec3(0.0f));

    run.Seconds(2.0f);
    EXPECT_FALSE(GameSystem::instance().pause);
    EXPECT_EQ(game.player().currentHp, weak.maxHp);
    EXPECT_EQ(run.bot().deaths(), 1);
}

TEST(AutoplayBotTest, CountsEveryKillOnceAndTheStoreAgrees) {
    BattleHarness game;
    game.Begin();
    BotRun run(game, game.content().newPlayer);
    run.Seconds(120.0f);
    EXPECT_GT(run.bot().kills(), 5);
    EXPECT_EQ(game.progress().GetInt(StoreKey::ZombieCount), run.bot().kills());
    EXPECT_EQ(game.progress().GetInt(StoreKey::BossCount), run.bot().bossKills());
}

}  // namespace
