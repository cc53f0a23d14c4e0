/*
 * Checks that the Quit component asks the device to quit in the very frame the back key goes down,
 * while another key held for two frames asks for nothing.
 */
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "settings/Quit.h"
#include "support/GameHarness.h"

namespace {

using testing_support::GameHarness;

TEST(QuitTest, TheBackKeyQuitsInTheFrameItGoesDown) {
    GameHarness game;
    game.scene().CreateObject("Quit").AddComponent<Quit>();
    game.Begin();
    engine::Input& input = game.runtime().input();
    input.SetKey(engine::Key::Space, true);
    game.Frames(2);
    EXPECT_FALSE(game.runtime().device().quitRequested());

    input.SetKey(engine::Key::Back, true);
    game.Frames(1);
    EXPECT_TRUE(game.runtime().device().quitRequested());
}

}  // namespace
