/*
 * Presses the main scene's buttons by name and checks which windows open, what the character panel
 * shows and which battle starts. The fixture stores a nickname, begins the game at the base and
 * raises the level, so each test starts from the same base screen with its own harness. Presses go
 * through the button's own click, and the tests then read the active flags, label texts, stored
 * progress and the stage type.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/LevelSystem.h"
#include "core/StoreKeys.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "scenes/BaseDefenseWindow.h"
#include "scenes/UnknownAreaWindow.h"
#include "stages/StageManager.h"
#include "support/BattleHarness.h"

namespace {

using testing_support::BattleHarness;

// The main scene at the base, the player at a level that opens every window.
class ModeWindowsTest : public ::testing::Test {
protected:
    ModeWindowsTest() {
        // Stored before Begin, so the nickname is already there when the scene starts; the
        // character panel test expects to read it.
        game.progress().SetString(StoreKey::Nickname, "정찰병");
        game.Begin();
        game.Frames(1);
        // The field is set directly after start-up, which raises the level without rewriting
        // labels. That is why the character panel test still expects the level label to read 1.
        LevelSystem::instance().level = 50;
    }

    engine::GameObject& Named(const std::string& name) {
        engine::GameObject* object = game.scene().Find(name);
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }
    bool Press(const std::string& name) { return Named(name).GetComponent<engine::Button>()->Click(); }
    // Reads the object's own flag and ignores its parents, so a window under a hidden parent still
    // counts as shown.
    bool Shown(const std::string& name) { return Named(name).activeSelf(); }

    BattleHarness game;
};

TEST_F(ModeWindowsTest, TheBasesModeButtonsOpenTheirWindowsAndEachCloseButtonClosesIt) {
    // The windows are opened one after another, each closed before the next. The last column tells
    // whether the character panel appears beside the window, which it does for the first two only.
    const struct {
        const char* button;
        const char* window;
        bool withCharacter;
    } windows[] = {
        {"GoToUnknownArea", UnknownAreaWindow::kWindow, true},
        {UnknownAreaWindow::kSpecialLabButton, UnknownAreaWindow::kSpecialLabWindow, true},
        {"GoToBaseDefense", BaseDefenseWindow::kWindow, false},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        ASSERT_TRUE(Press(w.button));
        game.Frames(1);
        EXPECT_TRUE(Shown(w.window));
        EXPECT_EQ(Shown(UnknownAreaWindow::kCharacterPanel), w.withCharacter);
        EXPECT_FALSE(game.stages().baseFromFade->activeSelf());  // opening a window enters nothing

        // A close button is named after its window with "Close" added, so renaming one means
        // renaming the other.
        ASSERT_TRUE(Press(std::string(w.window) + "Close"));
        game.Frames(1);
        EXPECT_FALSE(Shown(w.window));
        // The character panel goes with the window it stood beside.
        EXPECT_FALSE(Shown(UnknownAreaWindow::kCharacterPanel));
    }
}

TEST_F(ModeWindowsTest, TheCharacterPanelShowsTheCharacterScreensValues) {
    ASSERT_TRUE(Press("GoToUnknownArea"));
    engine::GameObject& panel = Named(UnknownAreaWindow::kCharacterPanel);
    EXPECT_EQ(Named("UnknownCharacterNickname").GetComponent<engine::Text>()->text(), "정찰병");
    EXPECT_EQ(Named("UnknownCharacterLevel").GetComponent<engine::Text>()->text(), "1");
    // The first value row is the damage, the second the fire rate, as on the character screen.
    std::vector<std::string> values;
    for (engine::GameObject* child : panel.children()) {
        // All the value labels share one name, so a search by name could not tell them apart. They
        // are collected in child order, which makes the index the row number.
        if (child->name() == "UnknownCharacterStatValue") values.push_back(child->GetComponent<engine::Text>()->text());
    }
    ASSERT_EQ(values.size(), 8u);
    EXPECT_EQ(values[0], "40");
    EXPECT_EQ(values[1], "1.00");
    EXPECT_EQ(values[6], "150%");
}

TEST_F(ModeWindowsTest, TheWindowsButtonsEnterTheirBattlesAndResearch) {
    // The research needs ore in hand: one piece is given, and the press must raise the stored
    // turret damage to 1.
    CurrencyManager::instance().Increase(Currency::철광석, 1.0);
    ASSERT_TRUE(Press("GoToBaseDefense"));
    ASSERT_TRUE(Press(BaseDefenseWindow::kDamageButton));
    EXPECT_EQ(game.progress().GetInt(StoreKey::TurretDamage), 1);
    ASSERT_TRUE(Press(BaseDefenseWindow::kEnterButton));
    // The stage changes some time after the press, so 1.1 seconds are run before the stage type is
    // read.
    game.Seconds(1.1f);
    EXPECT_EQ(game.stages().currentType, StageType::기지방어전);
    EXPECT_EQ(game.progress().GetInt(StoreKey::BaseDefenseCount), 1);
    // The player has to be back at the base before the second window's button is pressed.
    game.stages().BaseDefenseToBase();
    game.Seconds(1.1f);

    CurrencyManager::instance().Increase(Currency::주인의지도, 1.0);
    ASSERT_TRUE(Press("GoToUnknownArea"));
    ASSERT_TRUE(Press("UnknownBoostNext"));
    EXPECT_EQ(Named("UnknownBoost").GetComponent<engine::Text>()->text(), "x2");
    // The boost goes to x2 and back before entering, since only one map is held. The entry then
    // has to leave 0 of that 1.
    ASSERT_TRUE(Press("UnknownBoostPrev"));
    ASSERT_TRUE(Press(UnknownAreaWindow::kEnterButton));
    game.Seconds(1.1f);
    EXPECT_EQ(game.stages().currentType, StageType::미확인구역);
    EXPECT_EQ(CurrencyManager::instance().GetValue(Currency::주인의지도), 0.0);
    // The mission hides the window and the panel beside it.
    EXPECT_FALSE(Shown(UnknownAreaWindow::kWindow));
    EXPECT_FALSE(Shown(UnknownAreaWindow::kCharacterPanel));
}

}  // namespace
