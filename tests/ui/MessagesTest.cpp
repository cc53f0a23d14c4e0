/*
 * Tests the on-screen messages and the game system inside a harness whose clock the tests advance
 * by hand. The fixture wires a timed toast and a popup to their managers, then starts the game;
 * the tests raise messages and watch which objects are active and what the labels say. The last
 * test builds its own scene and checks what starting the game and calling the system change.
 */
#include <gtest/gtest.h>

#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "support/GameHarness.h"
#include "ui/GameSystem.h"
#include "ui/ToastTimer.h"
#include "ui/WarningController.h"
#include "ui/WarningManager.h"

namespace {

using testing_support::GameHarness;

class MessagesTest : public ::testing::Test {
protected:
    GameHarness game;
    WarningManager* warnings = nullptr;
    WarningController* alerts = nullptr;
    engine::GameObject* toast = nullptr;
    engine::GameObject* popup = nullptr;

    // Both message objects start inactive and the references are wired before Begin, so the game
    // starts with nothing showing and a test that sees an active object knows its own call caused
    // it.
    void SetUp() override {
        engine::GameObject& managers = game.scene().CreateObject("managers");
        warnings = &managers.AddComponent<WarningManager>();
        alerts = &managers.AddComponent<WarningController>();
        toast = &game.scene().CreateObject("toast");
        toast->AddComponent<ToastTimer>();
        toast->SetActive(false);
        popup = &game.scene().CreateObject("popup");
        popup->SetActive(false);
        warnings->toast = toast;
        warnings->label = &game.Label("toastText");
        alerts->popup = popup;
        alerts->label = &game.Label("alertText");
        game.Begin();
    }
};

TEST_F(MessagesTest, ToastHidesItselfAfterItsTime) {
    warnings->Warning("골드가 부족합니다");
    EXPECT_TRUE(toast->activeSelf());
    EXPECT_EQ(warnings->label->text(), "골드가 부족합니다");
    game.Seconds(ToastTimer::kShowSeconds + 0.1f);
    EXPECT_FALSE(toast->activeSelf());
}

TEST_F(MessagesTest, EachWarningRestartsTheToast) {
    warnings->Warning("first");
    game.Seconds(1.0f);
    warnings->Warning("second");
    // With a show time of K, the second warning comes at 1.0, so this check falls at K + 0.8, past
    // the first showing's end. The next step reaches K + 1.2, which is 0.2 past the second's.
    game.Seconds(ToastTimer::kShowSeconds - 0.2f);  // the first showing would be over by now
    EXPECT_TRUE(toast->activeSelf());
    EXPECT_EQ(warnings->label->text(), "second");
    game.Seconds(0.4f);
    EXPECT_FALSE(toast->activeSelf());
}

TEST_F(MessagesTest, AlertShowsUntilClosed) {
    alerts->Alert("설정이 저장 되었습니다");
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_EQ(alerts->label->text(), "설정이 저장 되었습니다");
    // No time limit applies to the popup: it stays up while the clock runs and goes away on Close.
    game.Seconds(10.0f);
    EXPECT_TRUE(popup->activeSelf());
    alerts->Close();
    EXPECT_FALSE(popup->activeSelf());
}

TEST(GameSystemTest, KeepsTheScreenAwakeAndDrivesTheCameraFollower) {
    GameHarness game;
    engine::GameObject& object = game.scene().CreateObject("system");
    GameSystem& system = object.AddComponent<GameSystem>();
    auto& click = object.AddComponent<engine::AudioSource>();
    engine::GameObject& cameraObject = game.scene().CreateObject("camera");
    auto& follower = cameraObject.AddComponent<ToastTimer>();  // any behaviour stands in for the follower
    system.audioSource = &click;
    system.cameraController = &follower;
    system.mainCam = &cameraObject.AddComponent<engine::Camera>();
    // Read before Begin as well, so the true value afterwards is shown to come from starting the
    // game.
    EXPECT_FALSE(game.runtime().device().keepScreenAwake());
    game.Begin();
    EXPECT_TRUE(game.runtime().device().keepScreenAwake());
    EXPECT_EQ(&GameSystem::instance(), &system);

    system.Pause();
    EXPECT_TRUE(system.pause);
    system.UnPause();
    EXPECT_FALSE(system.pause);

    system.CameraFollowOff();
    EXPECT_FALSE(follower.enabled());
    system.CameraFollowOn();
    EXPECT_TRUE(follower.enabled());

    system.ButtonSound();
    // Pressed twice so that the count proves each call plays the click again.
    system.ButtonSound();
    EXPECT_EQ(click.playCount(), 2u);
}

}  // namespace
