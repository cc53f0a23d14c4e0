// A battle played as a person at the window plays it: clicks on the base's and the battle's
// buttons and the keyboard, through the front end, with the picture drawn as it goes.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "battle/PlayerController.h"
#include "engine/Canvas.h"
#include "engine/FloatingText.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "platform/DesktopFrontEnd.h"
#include "stages/StageManager.h"
#include "support/BattleHarness.h"
#include "support/WindowEvents.h"
#include "ui/GameSystem.h"

namespace {

class PlayInTheWindowTest : public ::testing::Test {
protected:
    PlayInTheWindowTest() {
        game.Begin();
        frontEnd.emplace(game.runtime(), testing_support::HiddenFrontEnd());
    }

    // Frames as the window loop runs them: input, the game's frame, the picture (every few
    // frames: the software renderer is slow, and the game does not wait for it).
    void Play(float seconds) {
        constexpr int kFramesPerPicture = 6;
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) {
            frontEnd->BeforeFrame(1.0 / 60.0);
            game.Frames(1);
            if (i % kFramesPerPicture == 0) frontEnd->Draw();
            if (game.scene().floatingTexts().count() > 0) sawDamageNumbers = true;
        }
    }

    // Presses and releases the mouse on the middle of the named button.
    void ClickOn(const char* name) {
        const engine::GameObject* button = game.scene().Find(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->activeInHierarchy()) << name;
        const glm::vec2 at = button->GetComponent<engine::RectTransform>()->screenRect().center();
        for (bool down : {true, false}) {
            // The window's y runs down.
            frontEnd->Inject(testing_support::MouseButtonEvent(down, static_cast<int>(at.x), static_cast<int>(720.0f - at.y)));
        }
    }

    void Key(SDL_Scancode code, bool down) { frontEnd->Inject(testing_support::KeyEvent(code, down)); }

    testing_support::BattleHarness game;
    std::optional<platform::DesktopFrontEnd> frontEnd;
    bool sawDamageNumbers = false;
};

TEST_F(PlayInTheWindowTest, EnterFromTheBaseFightMoveAndReturnWithTheMouseAndTheKeys) {
    StageManager& stages = StageManager::instance();
    ClickOn("GoToWar");
    Play(1.5f);  // the entry's two fades
    ASSERT_TRUE(stages.battleCanvas->drawn());
    EXPECT_FALSE(GameSystem::instance().pause);

    const glm::vec3 start = game.player().transform().position();
    Key(SDL_SCANCODE_D, true);
    Play(1.0f);
    Key(SDL_SCANCODE_D, false);
    EXPECT_GT(game.player().transform().position().z, start.z + 0.5f);  // D is screen right, +z

    Play(8.0f);  // the zombies come and are shot
    EXPECT_TRUE(sawDamageNumbers);

    ClickOn("ReturnButton");
    ASSERT_TRUE(stages.returnPopup->activeSelf());
    ClickOn("ReturnPopupReturn");
    Play(1.5f);  // the return's two fades
    EXPECT_TRUE(stages.baseCanvas->drawn());
    EXPECT_FALSE(stages.battleCanvas->drawn());
    EXPECT_FALSE(game.scene().mainCamera()->enabled());
}

TEST_F(PlayInTheWindowTest, TheBaseShowsTheOutpostAtDuskBehindItsButtons) {
    Play(0.2f);
    frontEnd->Draw();
    const platform::Picture picture = frontEnd->ReadPicture();
    const auto pixel = [&](int x, int yFromTop) {
        return glm::ivec3(picture.rgba[(static_cast<std::size_t>(yFromTop) * 1280u + x) * 4u],
                          picture.rgba[(static_cast<std::size_t>(yFromTop) * 1280u + x) * 4u + 1],
                          picture.rgba[(static_cast<std::size_t>(yFromTop) * 1280u + x) * 4u + 2]);
    };
    const glm::ivec3 highSky = pixel(640, 70);   // under the currency bar
    const glm::ivec3 lowSky = pixel(640, 330);   // low in the sky, above the hills
    EXPECT_GT(highSky.b, highSky.r) << "night blue above";
    EXPECT_GT(lowSky.r, lowSky.b + 40) << "the sunset's glow low down";
}

}  // namespace
