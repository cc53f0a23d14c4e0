/*
 * Checks the statistics derived from the stage index, the information popup that displays them,
 * and the Next and Prev buttons that move the selection. Each test calls Start first, which stores
 * progress, wires a StageManager with its labels and begins the game. Statistics tests then jump
 * to an index directly, while navigation tests press the buttons, which are limited by the best
 * stage stored.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/GameConfig.h"
#include "core/StoreKeys.h"
#include "engine/AudioSource.h"
#include "engine/HeadlessAdvertising.h"
#include "stages/StageManager.h"
#include "support/GameHarness.h"
#include "ui/GameSystem.h"
#include "ui/WarningManager.h"

namespace {

using testing_support::GameHarness;

// Expected values for one zero-based stage index. In every row below, the boss has 15 times the
// zombie's damage, 8 times its gold and 30 times its experience; only the health factor varies.
struct StageCase {
    int index;
    double zombieMaxHP, zombieDamage, zombieTakeGold, zombieTakeExp;
    double bossMaxHP, bossDamage, bossTakeGold, bossTakeExp;
    float zombieRunSpeed, bossRunSpeed;  // 3 + 0.02 and 3 + 0.01 per stage, the first counted
};

class StageManagerTest : public ::testing::Test {
protected:
    GameHarness game;
    // This and the pointers below are null until Start has run. There is no SetUp, because the
    // stored stage has to be chosen by each test before the game begins.
    StageManager* stages = nullptr;
    engine::GameObject* toast = nullptr;
    engine::Text* toastText = nullptr;
    engine::AudioSource* click = nullptr;

    void Start(int storedStage = 0, int bestStage = 0) {
        // Both values are stored before the manager is created, so creation and start-up already
        // find them.
        game.progress().SetInt(StoreKey::Stage, storedStage);
        game.progress().SetInt(StoreKey::BestStage, bestStage);
        engine::GameObject& system = game.scene().CreateObject("system");
        click = &system.AddComponent<engine::AudioSource>();
        system.AddComponent<GameSystem>().audioSource = click;
        WarningManager& warnings = game.scene().CreateObject("warnings").AddComponent<WarningManager>();
        toast = &game.scene().CreateObject("toast");
        // Hidden at first, so an active toast proves that a warning was raised.
        toast->SetActive(false);
        toastText = &game.Label("toastText");
        warnings.toast = toast;
        warnings.label = toastText;

        stages = &game.scene().CreateObject("stages").AddComponent<StageManager>();
        stages->t_CurrentStage = &game.Label("current");
        stages->info_Popup = &game.scene().CreateObject("popup");
        stages->info_Popup->SetActive(false);
        stages->t_Info_Title = &game.Label("title");
        // Both columns have the same five labels and are filled in one pass.
        for (StageManager::zombieUI* column : {&stages->zombie_Info, &stages->boss_Info}) {
            column->t_MaxHp = &game.Label("hp");
            column->t_Damage = &game.Label("damage");
            column->t_RunSpeed = &game.Label("speed");
            column->t_TakeGold = &game.Label("gold");
            column->t_TakeExp = &game.Label("exp");
        }
        // Comes last, once every label and popup is in place for the start-up code to write to.
        game.Begin();
    }

    // Sets the index without the buttons and so bypasses the unlock limit, which is how index 100
    // is reached with a best stage of 0. Refresh is needed to recompute the statistics.
    void SelectStage(int index) {
        stages->currentStage = index;
        stages->Refresh();
    }
};

// Indexes 9 and 10 lie on either side of a tier change: boss health goes from 10 times the
// zombie's (829100 / 82910) to 12 times (13466520 / 1122210).
TEST_F(StageManagerTest, StatisticsFollowTheStageIndex) {
    const StageCase cases[] = {
        {0, 110, 2, 20, 1, 1100, 30, 160, 30, 3.02f, 3.01f},
        {9, 82910, 16562, 4700, 10, 829100, 248430, 37600, 300, 3.2f, 3.1f},
        {10, 1122210, 20402, 6050, 11, 13466520, 306030, 48400, 330, 3.22f, 3.11f},
        {100, 10030030110.0, 2004002, 101000, 101, 300900903300.0, 30060030, 808000, 3030, 5.02f, 4.01f},
    };
    Start();
    for (const StageCase& c : cases) {
        SelectStage(c.index);
        SCOPED_TRACE("stage index " + std::to_string(c.index));
        EXPECT_DOUBLE_EQ(stages->zombieMaxHP, c.zombieMaxHP);
        EXPECT_DOUBLE_EQ(stages->zombieDamage, c.zombieDamage);
        EXPECT_DOUBLE_EQ(stages->zombieTakeGold, c.zombieTakeGold);
        EXPECT_DOUBLE_EQ(stages->zombieTakeExp, c.zombieTakeExp);
        EXPECT_DOUBLE_EQ(stages->bossMaxHP, c.bossMaxHP);
        EXPECT_DOUBLE_EQ(stages->bossDamage, c.bossDamage);
        EXPECT_DOUBLE_EQ(stages->bossTakeGold, c.bossTakeGold);
        EXPECT_DOUBLE_EQ(stages->bossTakeExp, c.bossTakeExp);
        EXPECT_FLOAT_EQ(stages->zombieRunSpeed, c.zombieRunSpeed);
        EXPECT_FLOAT_EQ(stages->bossRunSpeed, c.bossRunSpeed);
    }
}

TEST_F(StageManagerTest, HealthMultiplierOfTheBossGrowsWithTheTier) {
    Start();
    for (int tier = 1; tier <= 10; ++tier) {
        // Tiers 1 to 9 are sampled mid-range, at indexes 15 to 95, giving factors 12 to 28. The
        // last tier is sampled at 150, well past its start, to show that the factor stays at 30.
        SelectStage(tier == 10 ? 150 : tier * 10 + 5);
        EXPECT_DOUBLE_EQ(stages->bossMaxHP / stages->zombieMaxHP, 10.0 + 2.0 * tier) << "tier " << tier;
    }
}

TEST_F(StageManagerTest, CreationSelectsTheStoredStageAndStartsTheAdvertising) {
    Start(4, 6);
    EXPECT_EQ(stages->currentStage, 4);
    // The label counts from one, so stored index 4 is shown as area 5.
    EXPECT_EQ(stages->t_CurrentStage->text(), "제 5 구역");
    auto& ads = static_cast<engine::HeadlessAdvertising&>(game.runtime().advertising());
    EXPECT_TRUE(ads.initialized());
    EXPECT_EQ(ads.gameId(), GameConfig::Get().adGameId);
    EXPECT_FALSE(ads.testMode());
}

TEST_F(StageManagerTest, InformationPopupShowsTheRecord) {
    Start();
    stages->StageInfomation();
    EXPECT_TRUE(stages->info_Popup->activeSelf());
    EXPECT_EQ(stages->t_Info_Title->text(), "제 1 구역");
    EXPECT_EQ(stages->zombie_Info.t_MaxHp->text(), "생명력 : 110");
    EXPECT_EQ(stages->zombie_Info.t_Damage->text(), "공격력 : 2");
    // Speeds are shown with one decimal: 3.02 reads "3.0", and the boss's 3.01 × 1.5 = 4.515 reads
    // "4.5".
    EXPECT_EQ(stages->zombie_Info.t_RunSpeed->text(), "이동 속도 : 3.0");
    EXPECT_EQ(stages->zombie_Info.t_TakeGold->text(), "처치 골드 : 20");
    EXPECT_EQ(stages->zombie_Info.t_TakeExp->text(), "처치 경험치 : 1");
    EXPECT_EQ(stages->boss_Info.t_MaxHp->text(), "생명력 : 1.10A");
    EXPECT_EQ(stages->boss_Info.t_RunSpeed->text(), "이동 속도 : 4.5");  // shown 1.5 times faster
    EXPECT_EQ(stages->boss_Info.t_TakeExp->text(), "처치 경험치 : 30");
    EXPECT_EQ(stages->bossRunSpeed, 3.01f);  // the boss itself keeps its speed
}

TEST_F(StageManagerTest, NextIsRefusedPastTheLastBossKilled) {
    Start(0, 0);
    stages->NextButton();
    EXPECT_EQ(stages->currentStage, 0);
    EXPECT_TRUE(toast->activeSelf());
    EXPECT_EQ(toastText->text(), "제1구역의 보스를 처치해야합니다");
    // A refused press still plays the click sound.
    EXPECT_EQ(click->playCount(), 1u);
}

TEST_F(StageManagerTest, NextAndPrevWalkTheUnlockedRange) {
    // A best stage of 2 unlocks indexes 0 to 2, so two presses succeed and the third is refused.
    Start(0, 2);
    stages->NextButton();
    stages->NextButton();
    EXPECT_EQ(stages->currentStage, 2);
    EXPECT_EQ(stages->t_CurrentStage->text(), "제 3 구역");
    EXPECT_FALSE(toast->activeSelf());
    stages->NextButton();
    EXPECT_EQ(stages->currentStage, 2);
    EXPECT_EQ(toastText->text(), "제3구역의 보스를 처치해야합니다");
    // The selection is not stored until a battle is entered.
    EXPECT_EQ(game.progress().GetInt(StoreKey::Stage), 0);

    // Hides the toast left by the refused Next, so that the check after the Prev presses concerns
    // those presses alone.
    toast->SetActive(false);
    // The first two presses go from index 2 to 0 and the other two change nothing. With the three
    // Next presses that makes the seven clicks counted below.
    for (int i = 0; i < 4; ++i) stages->PrevButton();
    EXPECT_EQ(stages->currentStage, 0);
    EXPECT_FALSE(toast->activeSelf());  // below index 0 is ignored silently
    EXPECT_EQ(click->playCount(), 7u);  // every press clicks
}

TEST_F(StageManagerTest, OpenPopupFollowsTheSelectionClosedOneDoesNot) {
    // The best stage is high enough that no press here is refused. The first Next selects index 1
    // while the popup is closed, so its title must stay unwritten.
    Start(0, 20);
    stages->NextButton();
    EXPECT_EQ(stages->t_Info_Title->text(), "");
    EXPECT_FALSE(stages->info_Popup->activeSelf());

    stages->StageInfomation();
    stages->NextButton();
    EXPECT_EQ(stages->t_Info_Title->text(), "제 3 구역");
    // The third area: (100 × 2 + 10) × (10 × 2 + 1) + 100 = 4510 health.
    EXPECT_EQ(stages->zombie_Info.t_MaxHp->text(), "생명력 : 4.51A");
    stages->PrevButton();
    EXPECT_EQ(stages->t_Info_Title->text(), "제 2 구역");
}

}  // namespace
