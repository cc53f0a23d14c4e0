/*
 * Steps a scene in fixed frames of a sixtieth of a second and checks how colour fades and position
 * shakes finish, replace each other, stop and react to destroyed targets. The fixture begins the
 * scene first; a test then creates its targets, starts tweens and moves time on with Run(), so
 * durations turn into frame counts: 0.5 s is 30 frames. The callbacks write to test locals by
 * reference, and the checks read those counters together with the state left on the target.
 */
#include <gtest/gtest.h>

#include <functional>

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/Image.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Tween.h"

namespace {

using engine::TweenSystem;

constexpr float kFrame = 1.0f / 60.0f;
const glm::vec4 kBlack{0, 0, 0, 1};
const glm::vec4 kClear{1, 0.5f, 0.25f, 0};

// Runs a function in its LateUpdate once, after the tweens of that frame have stepped.
class LateAction : public engine::Behaviour {
public:
    std::function<void()> action;
    void LateUpdate() override {
        // The member is emptied before the call, so the action cannot run again on the next frame,
        // and an action that stores a new one would not have it wiped afterwards.
        if (action) std::exchange(action, nullptr)();
    }
};

class TweenTest : public testing::Test {
protected:
    void SetUp() override { scene.Begin(); }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) runtime.Frame(kFrame);
    }
    TweenSystem& tweens() { return scene.tweens(); }

    engine::Runtime runtime;
    // Must stay below runtime, because members are initialised in declaration order and this
    // reference comes from a call on it.
    engine::Scene& scene = runtime.CreateScene("test");
};

TEST_F(TweenTest, FadeReachesTheTargetExactlyAtItsDurationAndCompletesOnce) {
    engine::Text& title = scene.CreateObject("title").AddComponent<engine::Text>();
    title.SetColor(kBlack);
    int completions = 0;
    glm::vec4 colorAtCompletion{0.0f};
    // Every channel moves by a different amount and alpha runs downwards, so a swapped or skipped
    // channel shows. Halfway, after 15 frames, green is 0.25 and alpha 0.5.
    tweens().ColorFade(title, kClear, 0.5f, [&] {
        ++completions;
        colorAtCompletion = title.color();
    });
    Run(15);
    EXPECT_NEAR(title.color().y, 0.25f, 1e-4f);
    EXPECT_NEAR(title.color().w, 0.5f, 1e-4f);
    Run(14);
    // At 29 of 30 frames the fade must still be short of its target, which guards against
    // finishing a frame early.
    EXPECT_NE(title.color(), kClear);
    EXPECT_EQ(completions, 0);
    Run(1);  // the 30th frame: 0.5 s
    // Compared without a tolerance: the last step has to leave the target colour itself, not an
    // interpolation that comes close. The next check shows that this write happens before the
    // callback.
    EXPECT_EQ(title.color(), kClear);
    EXPECT_EQ(colorAtCompletion, kClear);
    Run(30);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens().activeCount(), 0);
}

TEST_F(TweenTest, CompletionMayChainTheNextFade) {
    engine::Image& image = scene.CreateObject("icon").AddComponent<engine::Image>();
    image.SetColor(kBlack);
    bool secondDone = false;
    // Starts a fade on the same image from inside the completion of the first, so ending the old
    // fade must not remove the new one. The new fade first steps in the following frame: the image
    // still has the first target's colour after frame 15, and the second ends at frame 30.
    auto second = [&] { tweens().ColorFade(image, kBlack, 0.25f, [&] { secondDone = true; }); };
    tweens().ColorFade(image, kClear, 0.25f, second);
    Run(15);
    EXPECT_EQ(image.color(), kClear);
    Run(14);
    EXPECT_FALSE(secondDone);
    Run(1);
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(image.color(), kBlack);
}

TEST_F(TweenTest, TimeScaleZeroHoldsAFadeAndAnInactiveTargetKeepsFading) {
    engine::Text& label = scene.CreateObject("label").AddComponent<engine::Text>();
    label.SetColor(kBlack);
    bool done = false;
    tweens().ColorFade(label, kClear, 0.5f, [&] { done = true; });
    Run(10);
    const glm::vec4 held = label.color();
    runtime.time().SetTimeScale(0.0f);
    // Ten seconds of frames, far beyond the duration, pass without progress. The 10 frames before
    // and the 20 after then add up to exactly the 30 that the fade needs.
    Run(600);
    EXPECT_EQ(label.color(), held);
    EXPECT_FALSE(done);
    runtime.time().SetTimeScale(1.0f);
    label.gameObject().SetActive(false);
    Run(20);
    EXPECT_TRUE(done);
    EXPECT_EQ(label.color(), kClear);
}

TEST_F(TweenTest, NewFadeReplacesTheRunningOneAndKillSkipsTheCompletion) {
    engine::Text& label = scene.CreateObject("label").AddComponent<engine::Text>();
    int firstDone = 0;
    int secondDone = 0;
    tweens().ColorFade(label, kClear, 0.5f, [&] { ++firstDone; });
    Run(10);
    const engine::TweenId second = tweens().ColorFade(label, kBlack, 0.5f, [&] { ++secondDone; });
    // Long enough for both fades: the replaced one had 20 frames left and the new one needs 30.
    // The first counter staying at zero therefore means it was dropped, not merely delayed.
    Run(40);
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(secondDone, 1);
    EXPECT_EQ(label.color(), kBlack);
    EXPECT_FALSE(tweens().IsActive(second));

    // Shares the counter of the second fade, so a completion after the kill would raise it to 2.
    const engine::TweenId third = tweens().ColorFade(label, kClear, 0.5f, [&] { ++secondDone; });
    Run(10);
    tweens().Kill(label);
    EXPECT_FALSE(tweens().IsActive(third));
    Run(60);
    EXPECT_EQ(secondDone, 1);
}

TEST_F(TweenTest, DestroyedTargetsAreNeverTouchedAgain) {
    // One object goes before the tweens step (destroyed between frames), one after them in the
    // same frame (from a LateUpdate); neither fade may complete or write afterwards.
    engine::Text& early = scene.CreateObject("early").AddComponent<engine::Text>();
    engine::GameObject& late = scene.CreateObject("late");
    engine::Image& lateImage = late.AddComponent<engine::Image>();
    LateAction& trigger = scene.CreateObject("trigger").AddComponent<LateAction>();
    int completions = 0;
    tweens().ColorFade(early, kClear, 0.5f, [&] { ++completions; });
    tweens().ColorFade(lateImage, kClear, 0.5f, [&] { ++completions; });
    // Shakes the transform of the object whose image is fading, so destroying that object has to
    // end two tweens on two different components.
    tweens().ShakePosition(late.transform(), {1, 1, 1}, 0.5f);
    Run(5);
    scene.Destroy(early.gameObject());
    // Runs in the sixth frame, when the tweens on this object have already stepped and are well
    // short of their 30 frames.
    trigger.action = [&] { scene.Destroy(late); };
    Run(60);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens().activeCount(), 0);
}

TEST_F(TweenTest, ShakeRestoresTheExactRestPositionWithoutTouchingTheGameDraws) {
    engine::GameObject& camera = scene.CreateObject("camera");
    const glm::vec3 rest{0.1f, 7.3f, -12.9f};
    camera.transform().SetLocalPosition(rest);
    // A shake must not draw from the runtime's random generator, or a purely visual effect would
    // shift the sequence that game code gets.
    const std::uint64_t drawsBefore = runtime.random().drawCount();
    tweens().ShakePosition(camera.transform(), {0.05f, 0.05f, 0.0f}, 0.1f);
    Run(3);
    // Taken halfway through the six frames of 0.1 s. The strength limits the offset per axis, and
    // the zero strength on z must leave that coordinate exactly as it was.
    const glm::vec3 shaken = camera.transform().localPosition();
    EXPECT_NE(shaken, rest);
    EXPECT_LE(std::abs(shaken.x - rest.x), 0.05f);
    EXPECT_EQ(shaken.z, rest.z);
    // A second shot before the first shake ends starts over around the same rest position.
    tweens().ShakePosition(camera.transform(), {0.05f, 0.05f, 0.0f}, 0.1f);
    Run(3);
    // The second shake replaced the first rather than joining it. Had it taken the displaced
    // position as its rest, the exact comparison after the last three frames would fail.
    EXPECT_EQ(tweens().activeCount(), 1);
    Run(3);
    EXPECT_EQ(camera.transform().localPosition(), rest);
    EXPECT_EQ(tweens().activeCount(), 0);
    EXPECT_EQ(runtime.random().drawCount(), drawsBefore);
}

TEST_F(TweenTest, KilledShakePutsTheObjectBackAtRest) {
    engine::GameObject& camera = scene.CreateObject("camera");
    camera.transform().SetLocalPosition({1, 2, 3});
    const engine::TweenId shake = tweens().ShakePosition(camera.transform(), {1, 1, 1}, 1.0f);
    Run(2);
    tweens().Kill(shake);
    // Checked before another frame runs: the kill itself restores the position. The later frames
    // show that nothing moves it again.
    EXPECT_EQ(camera.transform().localPosition(), glm::vec3(1, 2, 3));
    Run(2);
    EXPECT_EQ(camera.transform().localPosition(), glm::vec3(1, 2, 3));
}

}  // namespace
