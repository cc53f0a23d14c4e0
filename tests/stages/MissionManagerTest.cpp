/*
 * Checks how stored kill counts and claimed-step counts become a mission row's texts, bar, buttons
 * and place in the list, and what a claim pays. The fixture builds rows by hand on a bare scene.
 * Its tests store progress, call Begin, then read the widgets directly or press Reward by mission
 * index. The board tests run the battle scene instead and go through its real buttons, comparing
 * sibling order or screen positions. Progress stored before Begin is seen by the start-up refresh,
 * while progress stored later needs a further refresh before the widgets can be compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/StoreKeys.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "stages/MissionManager.h"
#include "support/BattleHarness.h"
#include "support/GameHarness.h"
#include "ui/GameSystem.h"
#include "ui/WarningManager.h"

namespace {

using testing_support::BattleHarness;
using testing_support::GameHarness;

// The board's managers and a list with one hand-built row per mission. The rows are made
// before Begin, so the start-up refresh sees whatever the test stored first.
class MissionManagerTest : public ::testing::Test {
protected:
    static constexpr std::size_t kMaxRows = 8;  // rows are handed out by reference

    // The pointers below refer to objects created in this harness's scene; SetUp fills them before
    // each test body runs.
    GameHarness game;
    CurrencyManager* ledger = nullptr;
    WarningManager* warnings = nullptr;
    MissionManager* missions = nullptr;
    engine::GameObject* list = nullptr;

    void SetUp() override {
        engine::GameObject& managers = game.scene().CreateObject("managers");
        managers.AddComponent<GameSystem>();
        ledger = &managers.AddComponent<CurrencyManager>();
        warnings = &managers.AddComponent<WarningManager>();
        // The toast label is wired by hand so that tests can read the text of the last warning,
        // for both paid and refused claims.
        warnings->label = &game.Label("toast");
        missions = &managers.AddComponent<MissionManager>();
        // Growing past the reserved capacity would reallocate the vector and leave the references
        // returned by earlier AddRow calls dangling. The largest test here adds five rows.
        missions->Missions.reserve(kMaxRows);
        // The list holds nothing but mission rows, so a child's index is also the row's place on
        // the board.
        list = &game.scene().CreateObject("list");
    }

    // A zombie-kill mission with the targets 100, 500, 1000, counting under its own keys.
    Mission& AddRow(const std::string& key) {
        // With eight rows present the size is no longer below the limit, so a ninth call is
        // reported here before its push_back could reallocate.
        EXPECT_LT(missions->Missions.size(), kMaxRows);
        engine::GameObject& row = game.scene().CreateObject("row" + key, list);
        Mission mission;
        mission.name = "좀비 사냥";
        mission.descript = "좀비 {0}마리 처치 ({0})";
        mission.values = {100, 500, 1000};
        // Key "A" gives "CountA" and "ClaimedA", so rows made with different keys never share
        // progress.
        mission.valueSaveKey = "Count" + key;
        mission.rewardSaveKey = "Claimed" + key;
        mission._transform = &row.transform();
        mission.t_Title = &Under(row, game.Label("title"));
        mission.t_Descript = &Under(row, game.Label("descript"));
        mission.t_Percent = &Under(row, game.Label("percent"));
        mission.bar = &game.scene().CreateObject("bar", &row).AddComponent<engine::Image>();
        mission.rewardButton = &game.scene().CreateObject("reward", &row);
        mission.lockButton = &game.scene().CreateObject("lock", &row);
        // The mission is moved into the vector, so callers must use the returned element and not a
        // copy: the manager works on the stored one.
        missions->Missions.push_back(std::move(mission));
        return missions->Missions.back();
    }

    // Writes progress only. After Begin the widgets keep their old contents until something
    // refreshes the row.
    void Store(const Mission& mission, std::int32_t counted, std::int32_t claimed) {
        game.progress().SetInt(mission.valueSaveKey, counted);
        game.progress().SetInt(mission.rewardSaveKey, claimed);
    }

    // Collects the rows in sibling order as pointers, so a whole arrangement can be compared in
    // one expectation.
    std::vector<const engine::Transform*> Order() const {
        return {list->transform().children().begin(), list->transform().children().end()};
    }

    // Moves a label made by the harness under its row and returns it, so creation and wiring fit
    // in one assignment.
    static engine::Text& Under(engine::GameObject& row, engine::Text& label) {
        label.gameObject().SetParent(&row);
        return label;
    }
};

// One stored state and the row it should produce. The claimed count doubles as the zero-based step
// index: 1 claimed selects the second target, 500, and the title number 2.
struct StepCase {
    std::int32_t claimed;
    std::int32_t counted;
    const char* title;
    const char* descript;
    const char* percent;
    float fill;
    // Exactly one of the two buttons shows: the reward button when this is true, the lock button
    // otherwise.
    bool claimable;
};

// One row is reused for all the cases. Each case overwrites both stored values, so none depends on
// the one before. The bar is limited to full: 1,200 kills at the last step would give (1200 - 500)
// / (1000 - 500) = 1.4, yet 1.0 is expected, while the text still shows the real count.
TEST_F(MissionManagerTest, EachStepShowsItsTargetAndTheShareOfItsOwnSpan) {
    const StepCase cases[] = {
        // An untouched first step is empty rather than 0 / 100 divided out.
        {0, 0, "좀비 사냥 1", "좀비 100마리 처치 (100)", "0 / 100", 0.0f, false},
        {0, 40, "좀비 사냥 1", "좀비 100마리 처치 (100)", "40 / 100", 0.4f, false},
        // Later steps count from the previous target: (250 - 100) / (500 - 100).
        {1, 250, "좀비 사냥 2", "좀비 500마리 처치 (500)", "250 / 500", 0.375f, false},
        {1, 100, "좀비 사냥 2", "좀비 500마리 처치 (500)", "100 / 500", 0.0f, false},
        {2, 1000, "좀비 사냥 3", "좀비 1,000마리 처치 (1,000)", "1,000 / 1,000", 1.0f, true},
        {2, 1200, "좀비 사냥 3", "좀비 1,000마리 처치 (1,000)", "1,200 / 1,000", 1.0f, true},
    };
    const Mission& mission = AddRow("A");
    game.Begin();
    for (const StepCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.claimed) + " claimed, " + std::to_string(c.counted) + " counted");
        Store(mission, c.counted, c.claimed);
        missions->Refresh(0);
        EXPECT_EQ(mission.t_Title->text(), c.title);
        EXPECT_EQ(mission.t_Descript->text(), c.descript);
        EXPECT_EQ(mission.t_Percent->text(), c.percent);
        EXPECT_FLOAT_EQ(mission.bar->fillAmount(), c.fill);
        EXPECT_EQ(mission.rewardButton->activeSelf(), c.claimable);
        EXPECT_EQ(mission.lockButton->activeSelf(), !c.claimable);
    }
}

// The expected order is what results when claimable rows are moved to the front one after another
// by index: 1, then 3 above it, then 4 above both. Rows 0 and 2 are left behind in their original
// order, giving 4, 3, 1, 0, 2.
TEST_F(MissionManagerTest, StartUpPutsReachedRowsOnTopInReverseOrderAndTheRestBelowInOrder) {
    Mission* rows[5];
    for (int i = 0; i < 5; ++i) rows[i] = &AddRow(std::to_string(i));
    // Rows 1, 3 and 4 are claimable, row 0 is under way and row 2 has every step claimed.
    Store(*rows[0], 50, 0);
    Store(*rows[1], 100, 0);
    Store(*rows[2], 1000, 3);
    // One step is claimed, so the target is 500 and 600 reaches it. Row 4 likewise has 5000
    // against its last target of 1000.
    Store(*rows[3], 600, 1);
    Store(*rows[4], 5000, 2);
    game.Begin();

    EXPECT_EQ(Order(), (std::vector<const engine::Transform*>{rows[4]->_transform, rows[3]->_transform,
                                                               rows[1]->_transform, rows[0]->_transform,
                                                               rows[2]->_transform}));
    EXPECT_EQ(rows[2]->t_Title->text(), "좀비 사냥 MAX");
}

TEST_F(MissionManagerTest, ClaimingTheLastStepPaysAndLeavesTheRowCompleted) {
    const Mission& below = AddRow("A");
    const Mission& reached = AddRow("B");
    Store(below, 10, 0);
    Store(reached, 1000, 2);
    game.Begin();
    // Fatal on failure, because the later check that the row drops back to child 1 means nothing
    // unless it first rose to child 0.
    ASSERT_EQ(list->transform().GetChild(0), reached._transform);
    EXPECT_TRUE(reached.rewardButton->activeSelf());

    // The argument is the index in Missions, not the place on the board: the row is shown first at
    // this point but is still mission 1.
    missions->Reward(1);
    EXPECT_EQ(ledger->GetValue(Currency::크리스탈), 100.0);
    EXPECT_EQ(warnings->label->text(), "보상 지급 완료");
    // Three claimed steps equal the number of targets, which is the state shown as MAX.
    EXPECT_EQ(game.progress().GetInt(reached.rewardSaveKey), 3);
    EXPECT_EQ(game.progress().GetInt(reached.valueSaveKey), 1000);  // targets are cumulative
    EXPECT_EQ(reached.t_Title->text(), "좀비 사냥 MAX");
    EXPECT_EQ(reached.t_Descript->text(), "모든 임무를 달성 했습니다");
    EXPECT_EQ(reached.t_Percent->text(), "MAX");
    EXPECT_EQ(reached.bar->fillAmount(), 1.0f);
    EXPECT_FALSE(reached.rewardButton->activeSelf());
    EXPECT_TRUE(reached.lockButton->activeSelf());
    EXPECT_EQ(list->transform().GetChild(1), reached._transform);

    // Nothing is left to claim: a stray press pays nothing more.
    missions->Reward(1);
    // The balance and the claimed count are checked together, so neither a second payment nor a
    // step beyond the last can slip through.
    EXPECT_EQ(ledger->GetValue(Currency::크리스탈), 100.0);
    EXPECT_EQ(game.progress().GetInt(reached.rewardSaveKey), 3);
}

TEST_F(MissionManagerTest, ClaimingBeforeTheTargetIsRefusedAndChangesNothing) {
    const Mission& mission = AddRow("A");
    // One kill short of the first target, the closest count that must still be refused.
    Store(mission, 99, 0);
    game.Begin();

    missions->Reward(0);
    EXPECT_EQ(warnings->label->text(), "아직 조건을 달성하지 못했습니다");
    EXPECT_EQ(ledger->GetValue(Currency::크리스탈), 0.0);
    EXPECT_EQ(game.progress().GetInt(mission.rewardSaveKey), 0);
    EXPECT_EQ(mission.t_Title->text(), "좀비 사냥 1");
    EXPECT_EQ(mission.t_Percent->text(), "99 / 100");
    EXPECT_TRUE(mission.lockButton->activeSelf());
}

// A mission with only targets and keys, and no labels, bar, buttons or transform assigned, must
// get through both the start-up refresh and a claim.
TEST_F(MissionManagerTest, RowsWithoutScreenObjectsStillCountTheirSteps) {
    Mission bare;
    bare.values = {5};
    bare.valueSaveKey = "CountBare";
    bare.rewardSaveKey = "ClaimedBare";
    // The vector receives a copy; the local object is used afterwards only for its key names.
    missions->Missions.push_back(bare);
    game.progress().SetInt(bare.valueSaveKey, 5);
    game.Begin();

    missions->Reward(0);
    EXPECT_EQ(game.progress().GetInt(bare.rewardSaveKey), 1);
    EXPECT_EQ(ledger->GetValue(Currency::크리스탈), 100.0);
}

// The main scene's board: closed at first, opened by its menu button, and each row's claim
// button pays for its own mission.
TEST(MissionBoardTest, TheMenuOpensTheBoardAndARowsClaimButtonPaysItsMission) {
    BattleHarness game;
    // Set before Begin so that the first step is already reached at start-up and the row is
    // expected at the top of its parent.
    game.progress().SetInt(StoreKey::ZombieCount, 100);
    game.Begin();
    // The claim is measured against this balance, so the test doesn't depend on how many crystals
    // the scene starts with.
    const double crystals = CurrencyManager::instance().GetValue(Currency::크리스탈);
    MissionManager& missions = MissionManager::instance();
    const Mission& zombies = missions.Missions.at(MissionManager::kZombieMission);
    engine::GameObject* board = game.scene().Find("MissionBoard");
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(board->activeSelf());
    EXPECT_EQ(zombies._transform->parent()->GetChild(0), zombies._transform);

    engine::GameObject* menu = nullptr;
    // The menu button is looked up by its caption among the board's siblings. Children without a
    // button or a text are skipped, so the caption is only read when there is one.
    for (engine::GameObject* child : board->parent()->children()) {
        const auto* caption = child->GetComponentInChildren<engine::Text>(true);
        if (child->GetComponent<engine::Button>() != nullptr && caption != nullptr && caption->text() == "임무") menu = child;
    }
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->GetComponent<engine::Button>()->Click());
    EXPECT_TRUE(board->activeSelf());

    EXPECT_TRUE(zombies.rewardButton->GetComponent<engine::Button>()->Click());
    EXPECT_EQ(CurrencyManager::instance().GetValue(Currency::크리스탈), crystals + 100.0);
    // The kill count isn't spent by the claim: the same 100 kills now count towards 500, so the
    // row locks again.
    EXPECT_EQ(zombies.t_Title->text(), "좀비 사냥 2");
    EXPECT_EQ(zombies.t_Percent->text(), "100 / 500");
    EXPECT_TRUE(zombies.lockButton->activeSelf());
}

// Where a row stands on the board: the top of its rectangle on the screen.
float Top(const Mission& mission) {
    // Larger values are higher on the screen, so "above" reads as greater in the comparisons
    // below. The row must have a RectTransform, as the result is dereferenced without a check.
    return mission._transform->gameObject().GetComponent<engine::RectTransform>()->screenRect().max.y;
}

TEST(MissionBoardTest, AReachedMissionShowsAboveTheOpenOnesAndGoesBackWhenClaimed) {
    BattleHarness game;
    game.Begin();
    MissionManager& missions = MissionManager::instance();
    // Missions 0, 1 and 2 are read by index below, so a shorter list has to stop the test here.
    ASSERT_GE(missions.Missions.size(), 3u);
    const Mission& level = missions.Missions[0];
    const Mission& zombies = missions.Missions[1];
    game.Frames(1);
    EXPECT_GT(Top(level), Top(zombies));  // open missions keep their order: the level's first

    // A hundred zombies: the hunting mission's first step is reached.
    game.progress().SetInt(zombies.valueSaveKey, 100);
    ASSERT_TRUE(game.scene().Find("MissionMenu")->GetComponent<engine::Button>()->Click());
    game.Frames(1);
    EXPECT_GT(Top(zombies), Top(level));
    // With the zombie row on top the order is 1, 0, 2, which makes missions 0 and 2 neighbours and
    // their distance exactly one row.
    const float rowPitch = Top(level) - Top(missions.Missions[2]);
    EXPECT_NEAR(Top(zombies) - Top(level), rowPitch, 0.5f);  // one row up, not stacked on it

    // Claimed, it waits for its next step at the bottom of the list.
    ASSERT_TRUE(zombies.rewardButton->GetComponent<engine::Button>()->Click());
    game.Frames(1);
    for (const Mission& other : missions.Missions) {
        // Compared by address, since the row can't be below itself.
        if (&other != &zombies) {
            EXPECT_LT(Top(zombies), Top(other)) << other.name;
        }
    }
}

}  // namespace
