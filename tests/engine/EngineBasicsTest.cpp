/*
 * Checks the small engine parts that game code builds on: random draws, input state, the device
 * clock and transform hierarchies. The random, input and device tests use a bare object and need
 * no runtime, while the transform tests create a scene to own their objects. Random tests use
 * fixed seeds, so their draws repeat from run to run.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <set>
#include <vector>

#include "engine/Device.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/MathUtil.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

namespace {

TEST(RandomTest, IntegerRangeNeverReachesItsTopAndCoversTheRest) {
    engine::Random random(42);
    std::array<int, 101> seen{};
    for (int i = 0; i < 20000; ++i) {
        const int roll = random.Range(0, 101);
        ASSERT_GE(roll, 0);
        // Has to stop the test, not just report: the roll is the index into the 101 counters
        // below.
        ASSERT_LT(roll, 101);
        ++seen[static_cast<std::size_t>(roll)];
    }
    // 20000 draws over 101 values give about 198 each, so a count of zero means a value that
    // cannot be reached.
    for (int count : seen) EXPECT_GT(count, 0);
    EXPECT_EQ(random.Range(5, 5), 5);  // an empty range gives its bottom
}

TEST(RandomTest, FloatRangeStaysWithinBothEnds) {
    engine::Random random(7);
    for (int i = 0; i < 10000; ++i) {
        const float value = random.Range(-1.5f, 2.5f);
        ASSERT_GE(value, -1.5f);
        ASSERT_LE(value, 2.5f);
    }
}

TEST(RandomTest, SameSeedSameDraws) {
    engine::Random a(99);
    engine::Random b(99);
    engine::Random c(100);
    int differ = 0;
    for (int i = 0; i < 100; ++i) {
        // Drawn once and kept, because each generator must advance by exactly one draw per round
        // for the comparisons to stay in step.
        const int x = a.Range(0, 1000000);
        EXPECT_EQ(x, b.Range(0, 1000000));
        differ += x != c.Range(0, 1000000) ? 1 : 0;
    }
    // Different seeds may still agree now and then by chance, so a few equal draws are allowed.
    EXPECT_GT(differ, 90);
}

TEST(RandomTest, ScriptedDrawsComeFirstInOrderAndAreClampedToTheRange) {
    engine::Random random(1);
    // Integer and float draws take from the same queue. For integers the fraction is dropped, 3.7
    // giving 3, and 250 is brought down to 100, the highest value that Range(0, 101) can return.
    random.Script({0, 100, 3.7, 250, 0.25});
    EXPECT_EQ(random.Range(0, 101), 0);
    EXPECT_EQ(random.Range(0, 101), 100);
    EXPECT_EQ(random.Range(0, 101), 3);
    EXPECT_EQ(random.Range(0, 101), 100);  // clamped below the exclusive top
    EXPECT_EQ(random.Range(0.0f, 1.0f), 0.25f);
    EXPECT_EQ(random.scriptedRemaining(), 0);
    // Scripted draws count as draws too.
    EXPECT_EQ(random.drawCount(), 5u);
}

TEST(InputTest, JoystickIsClampedAndKeysGoDownForOneFrame) {
    engine::Input input;
    input.SetJoystick("Move", 3.0f, -0.5f);
    EXPECT_EQ(input.JoystickHorizontal("Move"), 1.0f);
    EXPECT_EQ(input.JoystickVertical("Move"), -0.5f);
    EXPECT_EQ(input.JoystickHorizontal("Other"), 0.0f);
    EXPECT_EQ(input.Joystick("Move"), glm::vec2(1.0f, -0.5f));
    EXPECT_EQ(input.Joystick("Other"), glm::vec2(0.0f));

    input.SetKey(engine::Key::Back, true);
    EXPECT_TRUE(input.GetKeyDown(engine::Key::Back));
    EXPECT_TRUE(input.anyHeld());
    // EndFrame ends the "down" state but not the hold: the key stays held until it is released.
    input.EndFrame();
    EXPECT_FALSE(input.GetKeyDown(engine::Key::Back));
    EXPECT_TRUE(input.GetKey(engine::Key::Back));
    input.SetKey(engine::Key::Back, false);
    EXPECT_FALSE(input.anyHeld());

    input.SetMouseButton(0, true);
    EXPECT_TRUE(input.GetButtonDown("Fire1"));
    EXPECT_FALSE(input.GetButtonDown("Fire2"));
    input.EndFrame();
    EXPECT_FALSE(input.GetButtonDown("Fire1"));
    // Released first, so that anyHeld below can come from the touch alone.
    input.SetMouseButton(0, false);
    input.SetTouches({engine::Touch{1, glm::vec2(10, 10)}});
    EXPECT_TRUE(input.anyHeld());
}

TEST(DeviceTest, FixedClocksKeepLocalTimeAtItsOffsetFromUtc) {
    engine::Device device;
    const engine::Device::UtcTime noon{std::chrono::milliseconds(1797940800000LL)};
    device.SetFixedTime(noon, std::chrono::minutes(9 * 60));
    EXPECT_EQ(device.UtcNow(), noon);
    EXPECT_EQ(device.LocalNow().time_since_epoch() - device.UtcNow().time_since_epoch(), std::chrono::hours(9));
    // Moves the fixed clock by hand; the time read is exactly 90 s later, with no real time
    // involved.
    device.AdvanceFixedTime(std::chrono::seconds(90));
    EXPECT_EQ(device.UtcNow(), noon + std::chrono::seconds(90));
    EXPECT_EQ(device.batteryLevel(), -1.0f);
    device.OpenURL("https://example.org/");
    EXPECT_EQ(device.lastOpenedUrl(), "https://example.org/");
    device.Quit();
    EXPECT_TRUE(device.quitRequested());
}

TEST(TransformTest, ObjectsFacePlusZAndChildrenFollowTheirParent) {
    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("t");
    const glm::quat look = engine::LookRotation(glm::vec3(1, 0, 0));
    const glm::vec3 forward = look * engine::kForward;
    EXPECT_NEAR(forward.x, 1.0f, 1e-6f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-6f);
    const glm::vec3 up = engine::LookRotation(glm::vec3(0, 1, 0)) * engine::kForward;  // parallel to up
    EXPECT_NEAR(up.y, 1.0f, 1e-6f);

    engine::GameObject& parent = scene.CreateObject("parent");
    engine::GameObject& child = scene.CreateObject("child", &parent);
    child.transform().SetLocalPosition(glm::vec3(0, 0, 2));
    parent.transform().SetPosition(glm::vec3(10, 0, 0));
    parent.transform().SetRotation(look);
    // The parent's turn takes local +z to world +x, so the child's 2 units ahead become 10 + 2 =
    // 12 on x.
    const glm::vec3 world = child.transform().position();
    EXPECT_NEAR(world.x, 12.0f, 1e-5f);
    EXPECT_NEAR(world.z, 0.0f, 1e-5f);
    // A world position has to be converted into the parent's space. Stored as a local one it would
    // come out at (15, 0, -10), so z would read -10 instead of 5.
    child.transform().SetPosition(glm::vec3(10, 0, 5));
    EXPECT_NEAR(child.transform().position().z, 5.0f, 1e-5f);
}

TEST(TransformTest, SiblingMovesKeepTheOthersInTheirOrder) {
    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("t");
    engine::GameObject& list = scene.CreateObject("list");
    std::array<engine::Transform*, 4> rows{};
    // A reference to the pointer, so the assignment fills the array; rows are numbered in the
    // order they were created.
    for (engine::Transform*& row : rows) row = &scene.CreateObject("row", &list).transform();
    // Returns a copy of the child list, a snapshot that later moves do not alter.
    const auto order = [&list] { return std::vector<engine::Transform*>(list.transform().children()); };

    rows[2]->SetAsFirstSibling();
    EXPECT_EQ(order(), (std::vector<engine::Transform*>{rows[2], rows[0], rows[1], rows[3]}));
    rows[0]->SetAsLastSibling();
    EXPECT_EQ(order(), (std::vector<engine::Transform*>{rows[2], rows[1], rows[3], rows[0]}));
    rows[2]->SetAsFirstSibling();  // already in front
    rows[0]->SetAsLastSibling();   // already at the end
    EXPECT_EQ(order(), (std::vector<engine::Transform*>{rows[2], rows[1], rows[3], rows[0]}));

    list.transform().SetAsFirstSibling();  // no parent: nothing to reorder
    EXPECT_EQ(list.transform().parent(), nullptr);
}

}  // namespace
