/*
 * Checks which return popup opens for each stage type and what its title, totals and close or
 * return button show. Calls through StageManager are routed by currentType: the normal mode uses
 * its own popup, the other two hand over to UnknownManager or BaseDefenseManager. The tests set
 * totals and stage numbers directly, without playing a battle, and then read the popup.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Text.h"
#include "stages/BaseDefenseManager.h"
#include "stages/StageManager.h"
#include "stages/UnknownManager.h"
#include "support/BattleHarness.h"

namespace {

using testing_support::BattleHarness;

TEST(ReturnPopupTest, NormalPopupTellsALeaveFromADeathAndShowsTheTotals) {
    BattleHarness game;
    game.Begin();
    StageManager& stages = game.stages();
    stages.currentType = StageType::일반;
    // Amounts are shortened with a letter per factor of a thousand: 1234567 becomes "1.23B" and
    // 4500 becomes "4.50A", while 3 stays as it is.
    stages.total_TakeGold = 1234567;
    stages.total_TakeBlood = 3;

    stages.ReturnToBase_Popup(1);
    EXPECT_TRUE(stages.returnPopup->activeSelf());
    EXPECT_EQ(stages.t_ReturnTitle->text(), "임무를 중단하고 베이스로 복귀하시겠습니까?");
    EXPECT_TRUE(stages.returnCloseButton->activeSelf());
    EXPECT_EQ(stages.t_ReturnGold->text(), "1.23B");
    EXPECT_EQ(stages.t_ReturnBlood->text(), "3");
    EXPECT_EQ(stages.t_ReturMap->text(), "0");

    // In the normal mode 1 is a voluntary leave, which can be closed again, and 0 is a death,
    // which can't.
    stages.ReturnToBase_Popup(0);
    EXPECT_EQ(stages.t_ReturnTitle->text(), "부상을 당해 베이스로 복귀합니다");
    EXPECT_FALSE(stages.returnCloseButton->activeSelf());
}

TEST(ReturnPopupTest, OtherModesOpenTheirOwnPopupsInTheirAbandonForm) {
    BattleHarness game;
    game.Begin();
    StageManager& stages = game.stages();
    UnknownManager& unknown = UnknownManager::instance();
    BaseDefenseManager& defense = BaseDefenseManager::instance();

    stages.currentType = StageType::미확인구역;
    // The same 0 that means death in the normal mode opens the abandon form here, with the button
    // that allows staying.
    stages.ReturnToBase_Popup(0);
    EXPECT_FALSE(stages.returnPopup->activeSelf());
    EXPECT_TRUE(unknown.returnPopup->activeSelf());
    EXPECT_EQ(unknown.t_ReturnTitle->text(), "임무를 포기하고 베이스로 복귀하시겠습니까?");
    EXPECT_TRUE(unknown.returnButton->activeSelf());

    // The stage index is zero-based, so 2 is shown as area 3; the wave index below works the same
    // way, 4 being shown as wave 5.
    unknown.currentStage = 2;
    unknown.total_TakeForce = 4500;
    // Called on the manager itself, the argument is the outcome: 0 for failure and 1 for success.
    unknown.ReturnToBase_Popup(0);
    EXPECT_EQ(unknown.t_ReturnTitle->text(), "미확인 제 3구역 소탕 임무를 실패했습니다");
    EXPECT_FALSE(unknown.returnButton->activeSelf());
    EXPECT_EQ(unknown.t_ReturnForce->text(), "4.50A");
    unknown.ReturnToBase_Popup(1);
    EXPECT_EQ(unknown.t_ReturnTitle->text(), "미확인 제 3구역 소탕 임무를 성공했습니다");

    // Only the type changes, so the same call on the same manager now reaches the defence popup.
    stages.currentType = StageType::기지방어전;
    stages.ReturnToBase_Popup(0);
    EXPECT_TRUE(defense.returnPopup->activeSelf());
    EXPECT_EQ(defense.t_ReturnTitle->text(), "기지 방어전을 포기하고 베이스로 복귀하시겠습니까?");
    EXPECT_TRUE(defense.closeButton->activeSelf());
    defense.currentWave = 4;
    defense.ReturnToBase_Popup(0);
    EXPECT_EQ(defense.t_ReturnTitle->text(), "기지 방어전 5웨이브 방어를 실패했습니다");
    EXPECT_FALSE(defense.closeButton->activeSelf());
}

}  // namespace
