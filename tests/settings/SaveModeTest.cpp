/*
 * Checks when the power-saving mode starts, what it switches off and how it is left again.
 * TimeCountStart runs a countdown of SaverTime seconds that input restarts; at its end the screen
 * fades in for half a second, and only then are the battle canvas, the camera and the sound
 * switched off. SaveModeOff takes the reverse way, with the game back at once and the screen
 * fading out after it. The tests move game time forward in small steps and look just before and
 * just after each limit. In the lobby no countdown may run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "settings/SaveMode.h"
#include "support/GameHarness.h"
#include "ui/GameSystem.h"

namespace {

using testing_support::GameHarness;

// The colour of a fully shown icon; it is not the onColor that the title takes.
constexpr glm::vec4 kWhite{1.0f};

// The power-saving mode with its screen, one battle canvas and the battle camera.
class SaveModeTest : public ::testing::Test {
protected:
    SaveModeTest() {
        engine::Scene& scene = game.scene();
        GameSystem& system = scene.CreateObject("GameSystem").AddComponent<GameSystem>();
        camera = &scene.CreateObject("Main Camera").AddComponent<engine::Camera>();
        system.mainCam = camera;
        canvas = &scene.CreateObject("BattleCanvas").AddComponent<engine::Canvas>();

        engine::GameObject& screen = scene.CreateObject("SaveModeUI");
        mode = &scene.CreateObject("SaveMode").AddComponent<SaveMode>();
        mode->m_Canvas = {canvas};
        mode->saveModeUI = &screen;
        mode->background = &scene.CreateObject("Background", &screen).AddComponent<engine::Image>();
        mode->images = {&scene.CreateObject("Icon", &screen).AddComponent<engine::Image>()};
        mode->t_battery = &scene.CreateObject("Battery", &screen).AddComponent<engine::Text>();
        mode->t_time = &scene.CreateObject("Time", &screen).AddComponent<engine::Text>();
        mode->t_title = &scene.CreateObject("Title", &screen).AddComponent<engine::Text>();
        mode->time_OnColor = glm::vec4(0.9f, 0.9f, 0.9f, 1.0f);
        mode->background_OnColor = glm::vec4(0.0f, 0.0f, 0.0f, 0.95f);
        mode->onColor = glm::vec4(1.0f, 0.8f, 0.6f, 1.0f);
        // Everything starts transparent, so a colour seen later must come from the fade.
        for (engine::Graphic* graphic : Graphics()) graphic->SetColor(glm::vec4(0.0f));
        screen.SetActive(false);
        mode->SaverTime = 60.0f;
        // The scene is already running when a test body starts, and no countdown has been started
        // yet.
        game.Begin();
    }

    // Collected through the common base class, since images and texts are coloured in the same
    // way.
    std::vector<engine::Graphic*> Graphics() const {
        return {mode->background, mode->images[0], mode->t_battery, mode->t_time, mode->t_title};
    }

    // What the entry into battle does.
    void EnterBattle() {
        mode->inLobby = false;
        mode->TimeCountStart();
    }
    void Touch(bool held) {
        // An empty list stands for no finger on the screen. The state stays until the next call,
        // so a touch has to be released explicitly.
        game.runtime().input().SetTouches(held ? std::vector<engine::Touch>{engine::Touch{}} : std::vector<engine::Touch>{});
    }
    bool screenShown() const { return mode->saveModeUI->activeSelf(); }
    // The game itself is switched off.
    bool off() { return mode->saveMode && !canvas->enabled() && !camera->enabled() && game.runtime().listenerVolume() == 0.0f; }
    // The exact opposite of off() in each part, so a game switched only halfway satisfies neither.
    bool on() { return !mode->saveMode && canvas->enabled() && camera->enabled() && game.runtime().listenerVolume() == 1.0f; }

    GameHarness game;
    SaveMode* mode = nullptr;
    engine::Camera* camera = nullptr;
    engine::Canvas* canvas = nullptr;
};

TEST_F(SaveModeTest, SixtySecondsWithoutInputFadeTheScreenInAndSwitchTheGameOffHalfASecondLater) {
    engine::LogCapture log;
    EnterBattle();
    game.Seconds(59.9f);
    EXPECT_FALSE(screenShown());

    game.Seconds(0.2f);
    EXPECT_TRUE(screenShown());
    // At 60.1 seconds the screen is visible but the fade still runs, and the game must keep going
    // behind it.
    EXPECT_TRUE(on());
    EXPECT_NE(mode->t_title->color(), mode->onColor);

    // Now at 60.6 seconds, past the end of a fade that began at 60 and takes half a second.
    game.Seconds(0.5f);
    EXPECT_TRUE(off());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "절전 모드"));
    EXPECT_EQ(mode->images[0]->color(), kWhite);
    EXPECT_EQ(mode->background->color(), mode->background_OnColor);
    EXPECT_EQ(mode->t_battery->color(), mode->time_OnColor);
    EXPECT_EQ(mode->t_time->color(), mode->time_OnColor);
    EXPECT_EQ(mode->t_title->color(), mode->onColor);
    // Input does not leave the mode; only its control does.
    Touch(true);
    // Longer than both fades together, so a touch that did start the way out would show its effect
    // by now.
    game.Seconds(2.0f);
    Touch(false);
    EXPECT_TRUE(off());

    log.Clear();
    mode->SaveModeOff();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "절전 모드 해제"));
    // The game is back before any frame has passed, while the screen still covers it.
    EXPECT_TRUE(on());
    EXPECT_TRUE(screenShown());
    game.Seconds(0.6f);
    EXPECT_FALSE(screenShown());
    EXPECT_EQ(mode->images[0]->color(), mode->offColor);
    EXPECT_EQ(mode->background->color(), mode->background_OffColor);
    EXPECT_EQ(mode->t_time->color(), mode->time_OffColor);
    EXPECT_EQ(mode->t_title->color(), mode->offColor);

    // Leaving the mode in battle starts the countdown anew.
    game.Seconds(58.8f);
    // The delay counts from SaveModeOff and not from the end of the fade: 0.6 + 58.8 is 59.4
    // seconds, still short of 60, and the next 0.8 bring it to 60.2.
    EXPECT_FALSE(screenShown());
    game.Seconds(0.8f);
    EXPECT_TRUE(screenShown());
}

TEST_F(SaveModeTest, TouchesEveryHalfSecondKeepTheModeAwayAndItStartsAMinuteAfterTheLast) {
    EnterBattle();
    // 400 rounds of 30 frames are 200 seconds at 60 frames a second, more than three full delays.
    for (int i = 0; i < 400; ++i) {
        Touch(true);
        game.Frames(1);
        Touch(false);
        game.Frames(29);
        ASSERT_FALSE(screenShown()) << "after " << i + 1 << " touches";
    }
    // The 29 frames since the last touch are about 0.5 seconds, so this ends near 59 seconds and
    // the next step near 61.
    game.Seconds(58.5f);
    EXPECT_FALSE(screenShown());
    game.Seconds(2.0f);
    EXPECT_TRUE(screenShown());
}

TEST_F(SaveModeTest, AtTheBaseNoCountdownRunsWhateverThePlayerDoes) {
    mode->SaverTime = 5.0f;
    Touch(true);
    game.Seconds(20.0f);
    // In the lobby a new delay is only taken over; it must not start a countdown as it does in
    // battle.
    mode->TimeSet(5.0f);
    game.Seconds(20.0f);
    Touch(false);
    EXPECT_FALSE(mode->counting);
    // The stored handle must not belong to a running coroutine, which would wait unseen by the
    // counting flag.
    EXPECT_FALSE(mode->IsRunning(mode->countStart));
    EXPECT_FALSE(screenShown());
    EXPECT_TRUE(on());

    // Back at the base after a battle: the countdown stops at once.
    EnterBattle();
    game.Seconds(3.0f);
    mode->inLobby = true;
    mode->TimeCountStop();
    // 3 + 10 seconds is well beyond the delay of 5, so a countdown that had survived would have
    // shown the screen.
    game.Seconds(10.0f);
    EXPECT_FALSE(screenShown());
}

TEST_F(SaveModeTest, ANewDelayChosenDuringBattleRestartsTheCountdownWithIt) {
    EnterBattle();
    game.Seconds(50.0f);
    // The old countdown had 10 seconds left. It must be dropped, or the screen would appear long
    // before the 29.9 seconds below.
    mode->TimeSet(30.0f);
    game.Seconds(29.9f);
    EXPECT_FALSE(screenShown());
    game.Seconds(0.2f);
    EXPECT_TRUE(screenShown());
}

TEST_F(SaveModeTest, TheScreenShowsTheBatteryAndTheLocalTimeEverySecond) {
    // 00:05 UTC is 09:05 in Korea.
    game.runtime().device().SetFixedTime(engine::Device::UtcTime(std::chrono::milliseconds(1797897900000LL)),
                                         std::chrono::minutes(9 * 60));
    // A negative level is shown as it comes, multiplied by 100 and without a clamp.
    game.runtime().device().SetBatteryLevel(-1.0f);
    mode->SaverTime = 1.0f;
    EnterBattle();
    game.Seconds(1.1f);
    ASSERT_TRUE(screenShown());
    EXPECT_EQ(mode->t_battery->text(), "-100%");
    EXPECT_EQ(mode->t_time->text(), "09:05");

    game.runtime().device().SetBatteryLevel(0.57f);
    // 09:05 plus 56 minutes is 10:01, so the hour and the leading zero of the minute are both put
    // to the test.
    game.runtime().device().AdvanceFixedTime(std::chrono::minutes(56));
    // Only 0.6 seconds have passed since the screen appeared at about 1.0, so the old text must
    // still stand. The next step crosses the full second and refreshes it.
    game.Seconds(0.5f);
    EXPECT_EQ(mode->t_battery->text(), "-100%");
    game.Seconds(0.6f);
    EXPECT_EQ(mode->t_battery->text(), "57%");
    EXPECT_EQ(mode->t_time->text(), "10:01");
}

}  // namespace
