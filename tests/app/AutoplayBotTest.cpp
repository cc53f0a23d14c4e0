#include <gtest/gtest.h>

#include "app/AutoplayBot.h"
#include "core/StoreKeys.h"
#include "battle/WeaponController.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "growth/PlayerInfomation.h"
#include "stages/BaseDefenseManager.h"
#include "stages/StageType.h"
#include "stages/UnknownManager.h"
#include "support/BattleHarness.h"
#include "ui/GameSystem.h"
#include "ui/WarningController.h"

namespace {

using testing_support::BattleHarness;

class BotRun {
public:
    explicit BotRun(BattleHarness& game, AutoplayBot::Habits habits = {}) : game_(&game), bot_(game.runtime(), habits) {}

    void Frame() {
        bot_.BeforeFrame();
        game_->Frames(1);
        bot_.AfterFrame();
    }
    void Seconds(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / BattleHarness::kFrame + 0.5f); ++i) Frame();
    }
    void StartOver() { bot_.StartOver(); }
    const AutoplayBot& bot() const { return bot_; }

private:
    BattleHarness* game_;
    AutoplayBot bot_;
};

TEST(AutoplayBotTest, AFallenPlayerReadsTheDefeatSummaryThenGoesOutAgain) {
    BattleHarness game;
    game.Begin();
    BotRun run(game);
    run.Seconds(3.0f);  // a moment at the base, then the entry's two half seconds
    EXPECT_FALSE(GameSystem::instance().pause);
    // Unable to get away and too weak to win: the zombies reach him.
    PlayerController& player = game.player();
    player.currentHp = 5.0;
    player.weapon->damage = 1.0;
    player.moveSpeed = 0.0f;
    for (int frame = 0; frame < 60 * 120 && !game.player().death; ++frame) run.Frame();
    ASSERT_TRUE(game.player().death);

    StageManager& stages = game.stages();
    run.Seconds(1.9f);
    EXPECT_FALSE(stages.returnPopup->activeSelf());
    run.Seconds(0.2f);
    ASSERT_TRUE(stages.returnPopup->activeSelf());
    EXPECT_EQ(stages.t_ReturnTitle->text(), "부상을 당해 베이스로 복귀합니다");
    EXPECT_FALSE(stages.returnCloseButton->activeSelf());

    // He reads it for a moment and takes the bonus: the video answers, the return runs.
    run.Seconds(2.6f);
    EXPECT_FALSE(stages.returnPopup->activeSelf());
    EXPECT_EQ(WarningController::instance().label->text(), "추가 지급이 완료되었습니다");
    EXPECT_TRUE(GameSystem::instance().pause);
    EXPECT_TRUE(stages.baseCanvas->enabled());
    EXPECT_FALSE(game.player().death);
    EXPECT_TRUE(game.spawner().UsingEnemyList.empty());
    EXPECT_EQ(game.player().transform().position(), glm::vec3(0.0f));

    // After a moment at the base he goes out again through the entry.
    run.Seconds(3.0f);
    EXPECT_FALSE(GameSystem::instance().pause);
    EXPECT_TRUE(stages.battleCanvas->enabled());
    EXPECT_EQ(game.player().currentHp, game.player().maxHp);
    EXPECT_EQ(run.bot().deaths(), 1);
}

// A cloud load replaces the main scene and every manager in it: he forgets the ones he knew and
// plays on with the new scene's own.
TEST(AutoplayBotTest, InANewMainSceneHeGoesOutAndFightsWithItsOwnManagers) {
    BattleHarness game;
    game.Begin();
    BotRun run(game, AutoplayBot::Habits{false, false, false});
    run.Seconds(30.0f);
    ASSERT_FALSE(GameSystem::instance().pause);
    const std::int64_t killsInTheFirstScene = run.bot().kills();
    ASSERT_GT(killsInTheFirstScene, 0);

    engine::Scene& second = game.runtime().CreateScene("second");
    MainScene::Build(second);
    second.Begin();
    ASSERT_TRUE(GameSystem::instance().pause);  // the new scene starts at its base
    run.StartOver();
    run.Seconds(3.0f);
    EXPECT_FALSE(GameSystem::instance().pause);
    EXPECT_TRUE(StageManager::instance().battleCanvas->enabled());
    run.Seconds(30.0f);
    EXPECT_GT(run.bot().kills(), killsInTheFirstScene);
    EXPECT_EQ(game.progress().GetInt(StoreKey::ZombieCount), run.bot().kills());
}

TEST(AutoplayBotTest, TenMinutesOnStageOneCreditExactlyWhatTheKillsPay) {
    // Stage 1 pays 20 gold and 1 experience a zombie, 160 gold and 30 experience a boss.
    constexpr double kZombieGold = 20.0;
    constexpr double kBossGold = 160.0;
    constexpr double kZombieExp = 1.0;
    constexpr double kBossExp = 30.0;
    BattleHarness game;
    game.Begin();
    BotRun run(game, AutoplayBot::Habits{false, false, false});
    run.Seconds(600.0f);
    const double kills = static_cast<double>(run.bot().kills());
    const double bossKills = static_cast<double>(run.bot().bossKills());
    EXPECT_GT(kills, 20);
    EXPECT_GT(bossKills, 0);

    KeyValueStore& progress = game.progress();
    EXPECT_EQ(progress.GetDouble(StoreKey::Gold), kills * kZombieGold + bossKills * kBossGold);
    EXPECT_EQ(progress.GetDouble(StoreKey::Exp), kills * kZombieExp + bossKills * kBossExp);
    EXPECT_EQ(progress.GetInt(StoreKey::ZombieCount), run.bot().kills());
    EXPECT_EQ(progress.GetInt(StoreKey::BossCount), run.bot().bossKills());
    EXPECT_EQ(progress.GetInt(StoreKey::BestStage), 1);
    EXPECT_EQ(progress.GetDouble(StoreKey::BestTakeGold), kZombieGold);
    EXPECT_EQ(game.stages().currentStage, 0);
}

TEST(AutoplayBotTest, ADefenceThatGoesNowhereIsGivenUpThroughItsOwnPopup) {
    BattleHarness game;
    game.progress().SetDouble(StoreKey::Exp, 3408823.0);  // level 50: the defence is open
    game.Begin();
    BotRun run(game, AutoplayBot::Habits{false, false, false});
    run.Seconds(3.0f);  // a moment at the base, the window, the entry's two half seconds
    StageManager& stages = game.stages();
    ASSERT_EQ(stages.currentType, StageType::기지방어전);
    ASSERT_FALSE(GameSystem::instance().pause);
    // Nobody on his side can bring a zombie down, and none can bring him down.
    PlayerController& player = game.player();
    player.weapon->damage = 0.0;
    game.turret().weapon->damage = 0.0;
    game.adjutant().weapon->damage = 0.0;
    player.maxHp = 1e300;
    player.currentHp = 1e300;

    // Half a minute without a kill from the start of the fight (at 2.5 s), then the battle's
    // return button: the defence's own popup in its abandon form.
    BaseDefenseManager& defense = BaseDefenseManager::instance();
    run.Seconds(29.0f);
    EXPECT_FALSE(defense.returnPopup->activeSelf());
    run.Seconds(2.0f);
    ASSERT_TRUE(defense.returnPopup->activeSelf());
    EXPECT_EQ(defense.t_ReturnTitle->text(), "기지 방어전을 포기하고 베이스로 복귀하시겠습니까?");
    EXPECT_FALSE(stages.returnPopup->activeSelf());

    // He reads it for a moment, presses its return, and the base comes back (by 37 s) with the
    // entry counted.
    run.Seconds(1.0f);
    EXPECT_TRUE(defense.returnPopup->activeSelf());
    run.Seconds(2.5f);
    EXPECT_FALSE(defense.returnPopup->activeSelf());
    EXPECT_TRUE(GameSystem::instance().pause);
    EXPECT_TRUE(stages.baseCanvas->enabled());
    EXPECT_EQ(game.progress().GetInt(StoreKey::BaseDefenseCount), 1);
    EXPECT_EQ(run.bot().deaths(), 0);
}

TEST(AutoplayBotTest, HeTakesTheHighestAreaWithinReachAtTheBoostHisMapsPayAndStaysBelowOneHeLost) {
    BattleHarness game;
    KeyValueStore& progress = game.progress();
    progress.SetDouble(StoreKey::Exp, 6071.0);  // level 20: the unknown area is open
    progress.SetInt(StoreKey::BestUnknownStage, 3);  // areas 0 to 3 (shown 1 to 4) unlocked
    progress.SetDouble(StoreKey::BossMap, 5.0);
    game.Begin();
    // His damage brings a zombie of area 1 (521,210 health) down in 6 shots, one of area 2
    // (3,075,110) in 31: area 1 is the highest within his reach.
    PlayerInfomation::instance().statusUI.front().totalValue = 100000.0;
    BotRun run(game, AutoplayBot::Habits{false, false, false});
    run.Seconds(2.0f);  // a moment at the base, then through the window into the mission
    UnknownManager& unknown = UnknownManager::instance();
    StageManager& stages = game.stages();
    ASSERT_EQ(stages.currentType, StageType::미확인구역);
    EXPECT_EQ(unknown.currentStage, 1);
    EXPECT_EQ(unknown.rewardBoost, 4);  // x5, all five maps
    EXPECT_EQ(progress.GetDouble(StoreKey::BossMap), 0.0);
    EXPECT_FALSE(unknown.popup->activeSelf());

    // Area 1's zombies hit for 2,542; held to the spot with little health left, he falls.
    game.player().moveSpeed = 0.0f;
    game.player().currentHp = 5.0;
    for (int frame = 0; frame < 60 * 120 && !game.player().death; ++frame) run.Frame();
    ASSERT_TRUE(game.player().death);
    run.Seconds(2.5f);
    ASSERT_TRUE(unknown.returnPopup->activeSelf());
    EXPECT_EQ(unknown.t_ReturnTitle->text(), "미확인 제 2구역 소탕 임무를 실패했습니다");

    // Two maps more, and no more damage than when he fell: area 0 at x2 next time.
    progress.SetDouble(StoreKey::BossMap, 2.0);
    run.Seconds(5.0f);  // the popup read and left, the base, the window, the next entry
    ASSERT_EQ(stages.currentType, StageType::미확인구역);
    EXPECT_FALSE(GameSystem::instance().pause);
    EXPECT_EQ(unknown.currentStage, 0);
    EXPECT_EQ(unknown.rewardBoost, 1);
    EXPECT_EQ(progress.GetDouble(StoreKey::BossMap), 0.0);
    EXPECT_EQ(run.bot().deaths(), 1);
}

}  // namespace
