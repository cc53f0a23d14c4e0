/*
 * Runs the simulated rewarded video with no window. A shown video ends either when the seconds fed
 * to Update use up its countdown or when its close button is pressed and released, and the result
 * reaches the callback only when the runtime runs a later frame. The fixture gathers the results
 * in arrival order, so a test brings the video to its end, runs a frame and compares the whole
 * list.
 */
#include "platform/DesktopAdvertising.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/Runtime.h"
#include "engine/Scene.h"

namespace {

using engine::ShowResult;
using platform::DesktopAdvertising;

class DesktopAdvertisingTest : public ::testing::Test {
protected:
    DesktopAdvertisingTest() { runtime.CreateScene("test").Begin(); }

    void Show() {
        ads.Show("rewardedVideo", [this](ShowResult result) { answers.push_back(result); });
    }
    void Frame() { runtime.Frame(1.0f / 60.0f); }

    engine::Runtime runtime;
    // Takes the runtime by name, so it must stay declared after it: members are built in this
    // order and destroyed in reverse.
    DesktopAdvertising ads{runtime, 5.0};
    std::vector<ShowResult> answers;
};

TEST_F(DesktopAdvertisingTest, TheCountdownEndsAsAFinishedVideoAnsweredInTheNextFrame) {
    Show();
    EXPECT_TRUE(ads.showing());
    EXPECT_FALSE(ads.IsReady("rewardedVideo"));
    EXPECT_EQ(ads.countdownText(), "5");
    ads.Update(0.5);
    EXPECT_EQ(ads.countdownText(), "5");  // whole seconds, rounded up
    ads.Update(1.0);
    EXPECT_EQ(ads.countdownText(), "4");
    // 0.5 + 1.0 + 3.49 makes 4.99 of the 5 seconds, so the video still runs; the next 0.02 passes
    // the end.
    ads.Update(3.49);
    EXPECT_TRUE(ads.showing());
    ads.Update(0.02);
    EXPECT_FALSE(ads.showing());
    EXPECT_TRUE(answers.empty());  // services answer on a later frame
    Frame();
    EXPECT_EQ(answers, std::vector<ShowResult>{ShowResult::Finished});
}

TEST_F(DesktopAdvertisingTest, TheCloseButtonSkipsAndEveryPressIsTheOverlays) {
    EXPECT_FALSE(ads.HandlePress({640.0f, 360.0f}, false));  // nothing showing: the game's press
    Show();
    const glm::vec2 close = DesktopAdvertising::CloseButton().center();
    EXPECT_TRUE(ads.HandlePress({640.0f, 360.0f}, false));
    EXPECT_TRUE(ads.HandlePress(close, true));  // released on close, pressed elsewhere: nothing
    EXPECT_TRUE(ads.showing());
    EXPECT_TRUE(ads.HandlePress(close, false));
    EXPECT_TRUE(ads.HandlePress(close, true));
    EXPECT_FALSE(ads.showing());
    Frame();
    EXPECT_EQ(answers, std::vector<ShowResult>{ShowResult::Skipped});
}

TEST_F(DesktopAdvertisingTest, ASecondShowWhileOneRunsFailsAndLeavesTheFirstRunning) {
    Show();
    Show();
    // Only the refusal arrives in this frame, because the first video is still counting and has no
    // result yet.
    Frame();
    EXPECT_EQ(answers, std::vector<ShowResult>{ShowResult::Failed});
    ads.Update(5.0);
    Frame();
    EXPECT_EQ(answers, (std::vector<ShowResult>{ShowResult::Failed, ShowResult::Finished}));
}

}  // namespace
