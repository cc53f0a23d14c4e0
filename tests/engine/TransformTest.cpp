#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/GameObject.h"
#include "engine/MathUtil.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

namespace {

using engine::GameObject;

constexpr float kTolerance = 1e-5f;

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A quarter turn about +y: +z goes to +x and +x to -z.
glm::quat QuarterTurn() { return glm::angleAxis(glm::radians(90.0f), engine::kUp); }

class TransformCacheTest : public ::testing::Test {
protected:
    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("transforms");
};

TEST_F(TransformCacheTest, ChildMovesWithEveryChangeOfItsAncestors) {
    GameObject& base = scene.CreateObject("base");
    GameObject& arm = scene.CreateObject("arm", &base);
    GameObject& hand = scene.CreateObject("hand", &arm);
    arm.transform().SetLocalPosition({0.0f, 0.0f, 2.0f});
    hand.transform().SetLocalPosition({1.0f, 0.0f, 0.0f});
    ExpectNear(hand.transform().position(), {1.0f, 0.0f, 2.0f});  // read once, so it is kept

    const std::uint64_t before = hand.transform().worldVersion();
    base.transform().SetPosition({10.0f, 0.0f, 0.0f});
    EXPECT_NE(hand.transform().worldVersion(), before);
    ExpectNear(hand.transform().position(), {11.0f, 0.0f, 2.0f});

    arm.transform().SetLocalRotation(QuarterTurn());
    ExpectNear(hand.transform().position(), {10.0f, 0.0f, 1.0f});
    ExpectNear(hand.transform().forward(), {1.0f, 0.0f, 0.0f});

    base.transform().SetLocalScale(glm::vec3(2.0f));
    ExpectNear(hand.transform().position(), {10.0f, 0.0f, 2.0f});
    ExpectNear(hand.transform().lossyScale(), glm::vec3(2.0f));
    ExpectNear(hand.transform().TransformPoint({0.0f, 0.0f, 1.0f}), {12.0f, 0.0f, 2.0f});
    ExpectNear(hand.transform().InverseTransformPoint({12.0f, 0.0f, 2.0f}), {0.0f, 0.0f, 1.0f});

    // A sibling's change leaves the hand's values as they were.
    const std::uint64_t settled = hand.transform().worldVersion();
    scene.CreateObject("other arm", &base).transform().SetLocalPosition({5.0f, 0.0f, 0.0f});
    EXPECT_EQ(hand.transform().worldVersion(), settled);
}

TEST_F(TransformCacheTest, ChildrenLeftUnreadStillFollowEveryLaterChange) {
    GameObject& base = scene.CreateObject("base");
    GameObject& arm = scene.CreateObject("arm", &base);
    GameObject& hand = scene.CreateObject("hand", &arm);
    arm.transform().SetLocalPosition({0.0f, 0.0f, 2.0f});
    hand.transform().SetLocalPosition({1.0f, 0.0f, 0.0f});
    for (float x : {1.0f, 2.0f, 3.0f}) base.transform().SetPosition({x, 0.0f, 0.0f});  // nobody reads

    // Reading the arm alone leaves the hand unread below it.
    ExpectNear(arm.transform().position(), {3.0f, 0.0f, 2.0f});
    base.transform().SetPosition({4.0f, 0.0f, 0.0f});
    ExpectNear(hand.transform().position(), {5.0f, 0.0f, 2.0f});

    // Everything read: a move of the base is worked out in place and still reaches the hand.
    base.transform().SetPosition({6.0f, 0.0f, 0.0f});
    ExpectNear(hand.transform().position(), {7.0f, 0.0f, 2.0f});
    base.transform().SetLocalRotation(QuarterTurn());
    ExpectNear(hand.transform().position(), {8.0f, 0.0f, -1.0f});

    // A child made under an unread subtree follows too.
    base.transform().SetPosition({0.0f, 0.0f, 0.0f});
    GameObject& finger = scene.CreateObject("finger", &hand);
    finger.transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    ExpectNear(finger.transform().position(), {2.0f, 1.0f, -1.0f});
    base.transform().SetPosition({0.0f, 5.0f, 0.0f});
    ExpectNear(finger.transform().position(), {2.0f, 6.0f, -1.0f});

    // Setting the rotation it already has changes nothing a reader keeps.
    const std::uint64_t version = finger.transform().worldVersion();
    base.transform().SetLocalRotation(QuarterTurn());
    EXPECT_EQ(finger.transform().worldVersion(), version);
    base.transform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_NE(finger.transform().worldVersion(), version);
    ExpectNear(finger.transform().position(), {1.0f, 6.0f, 2.0f});
}

TEST_F(TransformCacheTest, ReparentedObjectFollowsOnlyItsNewParent) {
    GameObject& left = scene.CreateObject("left");
    GameObject& right = scene.CreateObject("right");
    left.transform().SetPosition({-5.0f, 0.0f, 0.0f});
    right.transform().SetPosition({5.0f, 0.0f, 0.0f});
    right.transform().SetRotation(QuarterTurn());
    GameObject& item = scene.CreateObject("item", &left);
    item.transform().SetLocalPosition({0.0f, 0.0f, 1.0f});
    ExpectNear(item.transform().position(), {-5.0f, 0.0f, 1.0f});

    // Keeping the world place: the same place and facing, now held by the right.
    item.SetParent(&right, true);
    ExpectNear(item.transform().position(), {-5.0f, 0.0f, 1.0f});
    ExpectNear(item.transform().forward(), {0.0f, 0.0f, 1.0f});
    ExpectNear(item.transform().localPosition(), {-1.0f, 0.0f, -10.0f});
    left.transform().SetPosition({-50.0f, 0.0f, 0.0f});
    right.transform().SetPosition({6.0f, 0.0f, 0.0f});
    ExpectNear(item.transform().position(), {-4.0f, 0.0f, 1.0f});

    // Keeping the local values: the right's place and turn apply to them.
    item.SetParent(&left, false);
    item.transform().SetLocalPosition({0.0f, 0.0f, 1.0f});
    item.transform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    item.SetParent(&right, false);
    ExpectNear(item.transform().position(), {7.0f, 0.0f, 0.0f});
    ExpectNear(item.transform().forward(), {1.0f, 0.0f, 0.0f});

    item.SetParent(nullptr, true);
    right.transform().SetPosition({100.0f, 0.0f, 0.0f});
    ExpectNear(item.transform().position(), {7.0f, 0.0f, 0.0f});
}

TEST_F(TransformCacheTest, WorldPlaceUnderATurnedAndStretchedParentBecomesTheLocalOne) {
    GameObject& parent = scene.CreateObject("parent");
    parent.transform().SetPosition({5.0f, 0.0f, 0.0f});
    parent.transform().SetRotation(QuarterTurn());
    parent.transform().SetLocalScale({2.0f, 1.0f, 1.0f});
    GameObject& child = scene.CreateObject("child", &parent);

    // Undone by hand: (5, 0, 4) less the parent's place is (0, 0, 4); turned back a quarter
    // it is (-4, 0, 0); unstretched along x it is (-2, 0, 0).
    child.transform().SetPosition({5.0f, 0.0f, 4.0f});
    ExpectNear(child.transform().localPosition(), {-2.0f, 0.0f, 0.0f});
    ExpectNear(child.transform().position(), {5.0f, 0.0f, 4.0f});

    // An axis scaled to zero cannot be undone: that axis gives 0, never a NaN. Turned back,
    // (0, 3, 7) is (-7, 3, 0), and the flattened x becomes 0.
    parent.transform().SetLocalScale({0.0f, 1.0f, 1.0f});
    child.transform().SetPosition({5.0f, 3.0f, 7.0f});
    const glm::vec3 local = child.transform().localPosition();
    EXPECT_FALSE(std::isnan(local.x) || std::isnan(local.y) || std::isnan(local.z));
    ExpectNear(local, {0.0f, 3.0f, 0.0f});
}

TEST_F(TransformCacheTest, AWalkerTurnedAndMovedInAPoolKeepsEveryWorldValueRightInAnyOrderOfReading) {
    GameObject& pool = scene.CreateObject("pool");
    pool.transform().SetPosition({10.0f, 0.0f, 0.0f});
    pool.transform().SetLocalRotation(QuarterTurn());
    GameObject& walker = scene.CreateObject("walker", &pool);
    GameObject& costume = scene.CreateObject("costume", &walker);
    costume.transform().SetLocalPosition({0.0f, 0.0f, 1.0f});

    // Facing the pool's way is no turn of its own; the facing is read before the place.
    walker.transform().SetRotation(QuarterTurn());
    ExpectNear(walker.transform().forward(), {1.0f, 0.0f, 0.0f});
    ExpectNear(walker.transform().position(), {10.0f, 0.0f, 0.0f});
    // (0, 0, 3) from the pool, turned back a quarter, is (-3, 0, 0).
    walker.transform().SetPosition({10.0f, 0.0f, 3.0f});
    ExpectNear(walker.transform().localPosition(), {-3.0f, 0.0f, 0.0f});
    ExpectNear(walker.transform().TransformPoint({0.0f, 0.0f, 1.0f}), {11.0f, 0.0f, 3.0f});

    // A turn of its own keeps its place; its axes, its facing and its costume follow, read
    // in either order.
    walker.transform().SetLocalRotation(QuarterTurn());
    ExpectNear(walker.transform().position(), {10.0f, 0.0f, 3.0f});
    ExpectNear(costume.transform().position(), {10.0f, 0.0f, 2.0f});
    ExpectNear(walker.transform().forward(), {0.0f, 0.0f, -1.0f});
    walker.transform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    ExpectNear(walker.transform().TransformPoint({0.0f, 0.0f, 1.0f}), {11.0f, 0.0f, 3.0f});
    ExpectNear(walker.transform().forward(), {1.0f, 0.0f, 0.0f});
    ExpectNear(costume.transform().position(), {11.0f, 0.0f, 3.0f});

    // The pool turned back: a world place becomes the local one through its new turn.
    pool.transform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    walker.transform().SetPosition({10.0f, 0.0f, 3.0f});
    ExpectNear(walker.transform().localPosition(), {0.0f, 0.0f, 3.0f});
    ExpectNear(walker.transform().forward(), {0.0f, 0.0f, 1.0f});
    ExpectNear(costume.transform().position(), {10.0f, 0.0f, 4.0f});
}

// Bit for bit, so that a short cut can never drift a walker from where the full way puts it.
void ExpectSameBits(float actual, float expected) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(actual), std::bit_cast<std::uint32_t>(expected)) << actual << " vs " << expected;
}

TEST_F(TransformCacheTest, AnUnturnedPoolGivesItsWalkersTheBitsOfTheFullWayRound) {
    GameObject& pool = scene.CreateObject("pool");
    const glm::vec3 poolPlace{3.5f, 0.0f, -2.25f};
    pool.transform().SetPosition(poolPlace);
    GameObject& walker = scene.CreateObject("walker", &pool);
    const glm::quat unturned(1.0f, 0.0f, 0.0f, 0.0f);

    // Negative zeros included: a product with the identity may turn them positive.
    const glm::quat rotations[] = {
        {0.6f, 0.0f, 0.8f, 0.0f}, {-0.6f, 0.0f, 0.8f, -0.0f}, {1.0f, -0.0f, 0.0f, -0.0f}, {0.0f, 0.0f, -1.0f, 0.0f},
        {0.5f, 0.5f, 0.5f, 0.5f}, {2.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const glm::quat& q : rotations) {
        SCOPED_TRACE(testing::Message() << q.w << ", " << q.x << ", " << q.y << ", " << q.z);
        walker.transform().SetRotation(q);
        const glm::quat local = glm::normalize(glm::conjugate(unturned) * q);
        const glm::quat held = walker.transform().localRotation();
        for (int i = 0; i < 4; ++i) ExpectSameBits(held[i], local[i]);
        const glm::quat world = walker.transform().rotation();
        const glm::quat full = unturned * local;
        for (int i = 0; i < 4; ++i) ExpectSameBits(world[i], full[i]);
    }

    const glm::vec3 places[] = {{4.0f, 0.0f, 1.0f}, {3.5f, -0.0f, -2.25f}, {-0.0f, 1e-30f, 7.0f}};
    for (glm::vec3 p : places) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y << ", " << p.z);
        walker.transform().SetPosition(p);
        const glm::vec3 local = glm::inverse(unturned) * (p - poolPlace);
        for (int i = 0; i < 3; ++i) ExpectSameBits(walker.transform().localPosition()[i], local[i]);
    }

    // Scaled, then turned, the pool is undone in full again, and plain once more after.
    pool.transform().SetLocalScale({2.0f, 1.0f, 4.0f});
    walker.transform().SetPosition({5.5f, 3.0f, 1.75f});
    ExpectNear(walker.transform().localPosition(), {1.0f, 3.0f, 1.0f});
    pool.transform().SetLocalScale(glm::vec3(1.0f));
    pool.transform().SetLocalRotation(QuarterTurn());
    walker.transform().SetPosition({3.5f, 0.0f, 0.75f});
    ExpectNear(walker.transform().localPosition(), {-3.0f, 0.0f, 0.0f});
    walker.transform().SetRotation(QuarterTurn());
    ExpectNear(walker.transform().localRotation() * engine::kForward, engine::kForward);
    pool.transform().SetLocalRotation(unturned);
    walker.transform().SetPosition({3.5f, 0.0f, 0.75f});
    ExpectNear(walker.transform().localPosition(), {0.0f, 0.0f, 3.0f});
    ExpectNear(walker.transform().forward(), engine::kForward);
}

TEST_F(TransformCacheTest, FacingOfAnUprightObjectHasTheBitsOfTheFullProduct) {
    // Zeros of either sign, a w or a y of zero, unnormalised and tiny parts: every one faces
    // where the product of the rotation with +z says, to the bit.
    GameObject& walker = scene.CreateObject("walker");
    const float tiny = 1e-30f;
    const glm::quat rotations[] = {
        {0.6f, 0.0f, 0.8f, 0.0f},    {-0.6f, 0.0f, 0.8f, 0.0f}, {0.6f, 0.0f, -0.8f, 0.0f},
        {0.6f, -0.0f, 0.8f, 0.0f},   {0.6f, 0.0f, 0.8f, -0.0f}, {1.0f, 0.0f, 0.0f, 0.0f},
        {-1.0f, 0.0f, -0.0f, 0.0f},  {0.0f, 0.0f, 1.0f, 0.0f},  {-0.0f, 0.0f, -1.0f, 0.0f},
        {tiny, 0.0f, tiny, 0.0f},    {3.0f, 0.0f, 4.0f, 0.0f},  {1e20f, 0.0f, 1e20f, 0.0f},
        {0.5f, 0.5f, 0.5f, 0.5f},
    };
    const auto expectFacing = [&](const glm::quat& q) {
        walker.transform().SetLocalRotation(q);
        const glm::vec3 facing = walker.transform().forward();
        const glm::vec3 product = q * engine::kForward;
        for (int i = 0; i < 3; ++i) ExpectSameBits(facing[i], product[i]);
    };
    for (const glm::quat& q : rotations) {
        SCOPED_TRACE(testing::Message() << q.w << ", " << q.x << ", " << q.y << ", " << q.z);
        expectFacing(q);
    }
    // A walker's headings all the way round, a thousandth of a turn apart.
    for (int step = 0; step < 1000; ++step) {
        SCOPED_TRACE(step);
        expectFacing(glm::angleAxis(glm::radians(0.36f * static_cast<float>(step)), engine::kUp));
    }
}

// Headings about +y in degrees, from +z toward +x.
glm::quat Heading(float degrees) { return glm::angleAxis(glm::radians(degrees), engine::kUp); }
glm::vec3 Facing(float degrees) {
    return {std::sin(glm::radians(degrees)), 0.0f, std::cos(glm::radians(degrees))};
}

struct TurnCase {
    const char* name;
    float from;         // heading, degrees
    glm::vec3 toward;   // direction to face
    float t;
    glm::vec3 facing;   // forward afterwards
};

TEST(TurnTowardsTest, TurnsTheShorterWayByTheFractionOfTheArc) {
    const TurnCase cases[] = {
        {"half of a quarter turn", 0.0f, {3.0f, 0.0f, 0.0f}, 0.5f, Facing(45.0f)},
        {"a quarter of a turn to the left", 0.0f, {-1.0f, 0.0f, 0.0f}, 0.25f, Facing(-22.5f)},
        {"across the back, not the front", 170.0f, Facing(-170.0f), 0.5f, Facing(180.0f)},
        {"no time, no turn", 30.0f, {0.0f, 0.0f, -1.0f}, 0.0f, Facing(30.0f)},
        {"more than the whole way stops at it", 0.0f, {1.0f, 0.0f, 1.0f}, 4.0f, Facing(45.0f)},
        {"already facing", 60.0f, Facing(60.0f), 0.5f, Facing(60.0f)},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::quat turned = engine::TurnTowards(Heading(c.from), c.toward, c.t);
        EXPECT_NEAR(glm::length(turned), 1.0f, 1e-6f);
        ExpectNear(turned * engine::kForward, c.facing);
        ExpectNear(turned * engine::kUp, engine::kUp);  // stays upright
    }
}

// The heading of an upright rotation, in degrees from +z toward +x, worked out in double.
double HeadingOf(const glm::quat& q) {
    return glm::degrees(2.0 * std::atan2(static_cast<double>(q.y), static_cast<double>(q.w)));
}

// The difference of two headings in degrees, brought into [-180, 180).
double HeadingGap(double a, double b) { return std::remainder(a - b, 360.0); }

struct HeadingCase {
    const char* name;
    float from;     // heading, degrees
    float toward;   // heading of the level direction, degrees
    float t;
    double turned;  // heading afterwards: from + t * (the shorter way to toward)
};

TEST(TurnTowardsTest, TurnsByExactlyTheFractionOfTheRemainingHeading) {
    // A few float steps of the angle: the inputs themselves are floats.
    constexpr double kDegreesTolerance = 2e-5;
    const HeadingCase cases[] = {
        {"toward +x, a third", 10.0f, 100.0f, 0.3f, 37.0f},
        {"toward -x, a third", 10.0f, -80.0f, 0.3f, -17.0f},
        {"a small step of a frame", 0.0f, 90.0f, 0.01f, 0.9},
        {"the shorter way across the back", 170.0f, -170.0f, 0.25f, 175.0},
        {"the shorter way the other way", -170.0f, 170.0f, 0.25f, -175.0},
        {"nearly behind on the right turns right", 0.0f, 179.0f, 0.5f, 89.5},
        {"nearly behind on the left turns left", 0.0f, -179.0f, 0.5f, -89.5},
        {"nearly behind, turned in full", 0.5f, -179.0f, 1.0f, -179.0},
        {"past the whole way lands on it", 20.0f, 135.0f, 7.0f, 135.0},
        {"a whole way from behind the back", 135.0f, -135.0f, 1.0f, -135.0},
        {"a negative fraction turns nothing", 40.0f, 80.0f, -1.0f, 40.0},
    };
    for (const HeadingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Far from a unit direction and a unit rotation: only the heading of either counts.
        const glm::quat turned = engine::TurnTowards(Heading(c.from) * 3.0f, Facing(c.toward) * 40.0f, c.t);
        EXPECT_NEAR(HeadingGap(HeadingOf(turned), c.turned), 0.0, kDegreesTolerance);
        EXPECT_NEAR(glm::length(turned), 1.0f, 2e-7f);
        EXPECT_EQ(turned.x, 0.0f);
        EXPECT_EQ(turned.z, 0.0f);
        // The sign of the rotation pair stays that of `from`, as the spherical interpolation keeps it.
        EXPECT_GT(glm::dot(turned, Heading(c.from)), 0.0f);
    }
}

TEST(TurnTowardsTest, AWholeTurnFacesTheDirectionToTheLastBits) {
    // From every side toward a few directions, t of 1 and more: the facing is the direction's
    // own to within a few float steps.
    for (float from = -180.0f; from < 180.0f; from += 7.5f) {
        for (glm::vec3 toward : {glm::vec3(3.0f, 0.0f, 4.0f), glm::vec3(-0.6f, 0.0f, -0.8f), glm::vec3(0.0f, 0.0f, -2.0f),
                                 glm::vec3(1e-3f, 0.0f, 0.0f)}) {
            for (float t : {1.0f, 1.5f}) {
                SCOPED_TRACE(testing::Message() << from << " toward " << toward.x << ", " << toward.z << " t " << t);
                ExpectNear(engine::TurnTowards(Heading(from), toward, t) * engine::kForward, glm::normalize(toward),
                           1.8e-7f);
            }
        }
    }
}

TEST(TurnTowardsTest, AnUprightTurnIsTheSphericalInterpolationOfTheLookRotation) {
    for (float from = -175.0f; from < 180.0f; from += 25.0f) {
        for (float toward = -178.0f; toward < 180.0f; toward += 22.0f) {
            for (float t : {0.02f, 0.3f, 0.75f}) {
                SCOPED_TRACE(testing::Message() << from << " toward " << toward << " t " << t);
                const glm::quat expected = engine::Slerp(Heading(from), engine::LookRotation(Facing(toward)), t);
                const glm::quat turned = engine::TurnTowards(Heading(from), Facing(toward), t);
                EXPECT_NEAR(turned.w, expected.w, 1e-6f);
                EXPECT_NEAR(turned.y, expected.y, 1e-6f);
            }
        }
    }
}

TEST(TurnTowardsTest, TiltedObjectsAndRaisedDirectionsTurnInFull) {
    // A direction up and ahead is faced as it is, pitch and all.
    ExpectNear(engine::TurnTowards(Heading(0.0f), {0.0f, 1.0f, 1.0f}, 1.0f) * engine::kForward,
               {0.0f, std::sqrt(0.5f), std::sqrt(0.5f)});
    // A tipped object turning toward a level direction comes upright along the way.
    const glm::quat tipped = glm::angleAxis(glm::radians(90.0f), engine::kRight);  // facing down
    ExpectNear(engine::TurnTowards(tipped, {0.0f, 0.0f, 1.0f}, 1.0f) * engine::kForward, engine::kForward);
    ExpectNear(engine::TurnTowards(tipped, {0.0f, 0.0f, 1.0f}, 0.5f) * engine::kForward,
               {0.0f, -std::sqrt(0.5f), std::sqrt(0.5f)});
    // No direction at all turns toward the identity, as the look rotation of nothing is.
    ExpectNear(engine::TurnTowards(Heading(90.0f), glm::vec3(0.0f), 1.0f) * engine::kForward, engine::kForward);
}

}  // namespace
