#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/Behaviour.h"
#include "engine/CapsuleCollider.h"
#include "engine/Log.h"
#include "engine/PhysicsWorld.h"
#include "engine/Rigidbody.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/SphereCollider.h"

namespace {

using engine::CapsuleCollider;
using engine::Collider;
using engine::Contact;
using engine::GameObject;
using engine::PhysicsWorld;
using engine::Rigidbody;
using engine::SphereCollider;

constexpr float kStep = 0.02f;  // one frame of this length runs exactly one physics step

// Writes down every contact its object hears of and runs an optional reaction.
class ContactLog : public engine::Cloneable<ContactLog, engine::Behaviour> {
public:
    std::vector<Contact> contacts;
    std::function<void(const Contact&)> react;

    void OnContact(const Contact& contact) override {
        contacts.push_back(contact);
        if (react) react(contact);
    }
    int count() const { return static_cast<int>(contacts.size()); }
};

class PhysicsTest : public ::testing::Test {
protected:
    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("physics");

    PhysicsWorld& physics() { return scene.physics(); }

    // A ball; with a body when it moves.
    GameObject& Ball(const std::string& name, glm::vec3 position, float radius, bool body = false,
                     glm::vec3 velocity = glm::vec3(0.0f)) {
        GameObject& object = scene.CreateObject(name);
        object.transform().SetPosition(position);
        object.AddComponent<SphereCollider>().radius = radius;
        if (body) object.AddComponent<Rigidbody>().velocity = velocity;
        object.AddComponent<ContactLog>();
        return object;
    }
    // A standing zombie: a capsule along y whose feet are at `feet`.
    GameObject& Zombie(const std::string& name, glm::vec3 feet, float radius = 0.3f, float height = 1.8f) {
        GameObject& object = scene.CreateObject(name);
        object.transform().SetPosition(feet);
        auto& capsule = object.AddComponent<CapsuleCollider>();
        capsule.radius = radius;
        capsule.height = height;
        capsule.direction = 1;
        capsule.center = glm::vec3(0.0f, 0.5f * height, 0.0f);
        object.AddComponent<ContactLog>();
        return object;
    }
    static ContactLog& Log(GameObject& object) { return *object.GetComponent<ContactLog>(); }
    static Rigidbody& Body(GameObject& object) { return *object.GetComponent<Rigidbody>(); }
    void Steps(int count) {
        for (int i = 0; i < count; ++i) runtime.Frame(kStep);
    }
};

Collider::Shape Point(glm::vec3 p, float radius) { return Collider::Shape{p, p, radius}; }
Collider::Shape Segment(glm::vec3 a, glm::vec3 b, float radius) { return Collider::Shape{a, b, radius}; }

// Sweeps ---------------------------------------------------------------------------------------

struct SweepCase {
    const char* name;
    Collider::Shape moving;  // where the mover ends the step
    glm::vec3 motion;
    Collider::Shape still;
    float expected;  // fraction of the step at first touch; negative for no touch
    float tolerance;
};

TEST(PhysicsSweepTest, EarliestTouchAlongTheStep) {
    const glm::vec3 o(0.0f);
    const Collider::Shape target = Point(o, 0.3f);                                // reach 0.4 with a 0.1 ball
    const Collider::Shape zombie = Segment({0, 0.3f, 0}, {0, 1.5f, 0}, 0.3f);     // reach 0.35 with a 0.05 ball
    const Collider::Shape post = Segment({0, -0.5f, 0}, {0, 0.5f, 0}, 0.2f);      // reach 0.4 with another 0.2
    const SweepCase cases[] = {
        // Two balls.
        {"start inside", Point({0.5f, 0, 0}, 0.1f), {0.6f, 0, 0}, target, 0.0f, 0.0f},
        {"start inside, moving away", Point({1.2f, 0, 0}, 0.1f), {1.0f, 0, 0}, target, 0.0f, 0.0f},
        {"moving away", Point({-1.5f, 0, 0}, 0.1f), {-1.0f, 0, 0}, target, -1.0f, 0.0f},
        {"zero motion, apart", Point({0.5f, 0, 0}, 0.1f), {0, 0, 0}, target, -1.0f, 0.0f},
        {"zero motion, touching", Point({0.4f, 0, 0}, 0.1f), {0, 0, 0}, target, 0.0f, 0.0f},
        {"exact tangent", Point({1.0f, 0.4f, 0}, 0.1f), {2.0f, 0, 0}, target, 0.5f, 0.01f},
        {"just past the tangent", Point({1.0f, 0.401f, 0}, 0.1f), {2.0f, 0, 0}, target, -1.0f, 0.0f},
        {"touch at t = 1", Point({-0.4f, 0, 0}, 0.1f), {0.6f, 0, 0}, target, 1.0f, 0.001f},
        {"stops just short", Point({-0.41f, 0, 0}, 0.1f), {0.59f, 0, 0}, target, -1.0f, 0.0f},
        {"jumps over it", Point({1.0f, 0, 0}, 0.1f), {2.0f, 0, 0}, target, 0.3f, 0.001f},
        // A ball against a standing capsule.
        {"crosses the body", Point({1.0f, 1.0f, 0}, 0.05f), {2.0f, 0, 0}, zombie, 0.325f, 0.001f},
        {"clips the head", Point({1.0f, 1.8f, 0}, 0.05f), {2.0f, 0, 0}, zombie, 0.4099f, 0.002f},
        {"passes over the head", Point({1.0f, 1.9f, 0}, 0.05f), {2.0f, 0, 0}, zombie, -1.0f, 0.0f},
        {"falls onto the head", Point({0, 1.0f, 0}, 0.05f), {0, -2.0f, 0}, zombie, 0.575f, 0.001f},
        {"start inside the body", Point({0.2f, 1.0f, 0}, 0.05f), {0, 0, 0}, zombie, 0.0f, 0.0f},
        // A running capsule against a still ball: the capsule's length counts, not its centre.
        {"capsule runs into a ball", Segment({1.0f, 0.3f, 0}, {1.0f, 1.5f, 0}, 0.3f), {2.0f, 0, 0},
         Point({0, 1.5f, 0}, 0.05f), 0.325f, 0.001f},
        // Two capsules.
        {"crossed capsules", Segment({-0.5f, 0, 0}, {0.5f, 0, 0}, 0.2f), {0, 0, 2.0f}, post, 0.8f, 0.001f},
        {"parallel capsules pass apart", Segment({0.5f, -0.5f, 1.0f}, {0.5f, 0.5f, 1.0f}, 0.2f), {0, 0, 2.0f}, post,
         -1.0f, 0.0f},
        {"only the capsule's tip reaches", Segment({0.1f, 0, 2.0f}, {2.1f, 0, 2.0f}, 0.2f), {0, 0, 4.0f}, post,
         0.4032f, 0.001f},
    };
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const float t = PhysicsWorld::SweepTime(c.moving, c.motion, c.still);
        if (c.expected < 0.0f) {
            EXPECT_LT(t, 0.0f);
        } else {
            EXPECT_GE(t, 0.0f);
            EXPECT_LE(t, 1.0f);
            EXPECT_NEAR(t, c.expected, c.tolerance);
        }
    }
}

TEST_F(PhysicsTest, ShapesFollowTheTransform) {
    GameObject& parent = scene.CreateObject("parent");
    parent.transform().SetLocalScale(glm::vec3(1.0f, 2.0f, 1.0f));
    GameObject& ball = scene.CreateObject("ball", &parent);
    ball.transform().SetLocalScale(glm::vec3(1.5f, 1.0f, 1.0f));
    auto& sphere = ball.AddComponent<SphereCollider>();
    sphere.radius = 0.5f;
    EXPECT_FLOAT_EQ(sphere.worldShape().radius, 1.0f);  // 0.5 by the largest scale, 2

    struct AxisCase {
        int direction;
        glm::vec3 tip;  // the top end of the segment before turning
    };
    for (const AxisCase& c : {AxisCase{0, {0.5f, 0, 0}}, AxisCase{1, {0, 0.5f, 0}}, AxisCase{2, {0, 0, 0.5f}}}) {
        SCOPED_TRACE(c.direction);
        GameObject& object = scene.CreateObject("capsule");
        object.transform().SetPosition({1.0f, 2.0f, 3.0f});
        auto& capsule = object.AddComponent<CapsuleCollider>();
        capsule.radius = 0.25f;
        capsule.height = 1.5f;  // segment 1.5 - 2 × 0.25 = 1 long
        capsule.direction = c.direction;
        const Collider::Shape shape = capsule.worldShape();
        EXPECT_NEAR(glm::distance(shape.b, glm::vec3(1, 2, 3) + c.tip), 0.0f, 1e-6f);
        EXPECT_NEAR(glm::distance(shape.a, glm::vec3(1, 2, 3) - c.tip), 0.0f, 1e-6f);
    }

    // Turned a quarter about y, offset centre, and too short for a cylinder: a ball.
    GameObject& turned = scene.CreateObject("turned");
    turned.transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    auto& lying = turned.AddComponent<CapsuleCollider>();
    lying.direction = 0;
    lying.radius = 0.5f;
    lying.height = 3.0f;
    lying.center = glm::vec3(1.0f, 0, 0);
    Collider::Shape shape = lying.worldShape();
    EXPECT_NEAR(glm::distance(0.5f * (shape.a + shape.b), glm::vec3(0, 0, -1)), 0.0f, 1e-5f);
    EXPECT_NEAR(std::abs(shape.b.z - shape.a.z), 2.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(lying.boundsMax(), glm::vec3(0.5f, 0.5f, 0.5f)), 0.0f, 1e-5f);
    lying.height = 0.8f;
    shape = lying.worldShape();
    EXPECT_EQ(shape.a, shape.b);
}

TEST_F(PhysicsTest, ShapeIsWorkedOutAgainWhenTheObjectOrItsSettingsChange) {
    GameObject& horde = scene.CreateObject("horde");
    GameObject& zombie = Zombie("zombie", {0, 0, 0});
    zombie.SetParent(&horde, false);
    auto& capsule = *zombie.GetComponent<CapsuleCollider>();
    EXPECT_NEAR(glm::distance(capsule.worldCenter(), glm::vec3(0, 0.9f, 0)), 0.0f, 1e-6f);
    EXPECT_NEAR(capsule.worldShape().a.y, 0.3f, 1e-6f);

    horde.transform().SetPosition({4.0f, 0, 0});  // the parent moves, the zombie with it
    EXPECT_NEAR(glm::distance(capsule.worldShape().a, glm::vec3(4.0f, 0.3f, 0)), 0.0f, 1e-6f);
    capsule.radius = 0.5f;  // settings written straight into the fields
    EXPECT_FLOAT_EQ(capsule.worldShape().radius, 0.5f);
    EXPECT_NEAR(capsule.worldShape().a.y, 0.5f, 1e-6f);
    capsule.center = glm::vec3(0, 1.0f, 0);
    EXPECT_NEAR(capsule.worldShape().b.y, 1.4f, 1e-6f);
    capsule.direction = 0;
    EXPECT_NEAR(capsule.worldShape().b.x, 4.4f, 1e-6f);

    // A clone works out its shape where it stands, not where its template does, even when
    // the template's shape was worked out just before.
    GameObject& walker = Zombie("walker", {8.0f, 0, 0});
    EXPECT_NEAR(walker.GetComponent<Collider>()->worldShape().a.x, 8.0f, 1e-6f);
    GameObject& copy = scene.Instantiate(walker, {-6.0f, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_NEAR(copy.GetComponent<Collider>()->worldShape().a.x, -6.0f, 1e-6f);
    EXPECT_NEAR(walker.GetComponent<Collider>()->worldShape().a.x, 8.0f, 1e-6f);
}

TEST_F(PhysicsTest, WalkersShapesFollowTheirTurnAndTheirParents) {
    // A walker turned about y keeps its capsule upright; one whose parent turns or scales, or
    // which stands on a coordinate of zero, is worked out from the whole transform: all give
    // the shape of the same rule. Capsule: radius 0.3, height 1.8, centre 0.9 up.
    struct WalkerCase {
        const char* name;
        glm::vec3 hordePlace;
        glm::quat hordeTurn;
        glm::vec3 hordeScale;
        glm::vec3 feet;  // in the horde's space
        float heading;   // degrees about y
        glm::vec3 a;     // the segment's ends in world space
        glm::vec3 b;
        float radius;
    };
    const glm::quat still(1, 0, 0, 0);
    const glm::quat onItsSide = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    const WalkerCase cases[] = {
        {"turned, horde moved", {4, 0, -2}, still, {1, 1, 1}, {1, 0, 1}, 30.0f, {5, 0.3f, -1}, {5, 1.5f, -1}, 0.3f},
        {"turned, at the origin", {0, 0, 0}, still, {1, 1, 1}, {0, 0, 0}, 135.0f, {0, 0.3f, 0}, {0, 1.5f, 0}, 0.3f},
        {"horde on its side", {4, 0, -2}, onItsSide, {1, 1, 1}, {0, 0, 1}, 30.0f, {3.7f, 0, -1}, {2.5f, 0, -1}, 0.3f},
        // Radius 0.3 by the largest scale, 2; the centre 1.8 up, the segment 1.8 × 2 − 2 × 0.6 long.
        {"horde scaled", {4, 0, -2}, still, {1, 2, 1}, {1, 0, 1}, 30.0f, {5, 0.6f, -1}, {5, 3.0f, -1}, 0.6f},
    };
    for (const WalkerCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& horde = scene.CreateObject("horde");
        GameObject& walker = Zombie("walker", {0, 0, 0});
        walker.SetParent(&horde, false);
        horde.transform().SetPosition(c.hordePlace);
        horde.transform().SetRotation(c.hordeTurn);
        horde.transform().SetLocalScale(c.hordeScale);
        walker.transform().SetLocalPosition(c.feet);
        walker.transform().SetLocalRotation(glm::angleAxis(glm::radians(c.heading), glm::vec3(0, 1, 0)));
        const Collider::Shape shape = walker.GetComponent<Collider>()->worldShape();
        EXPECT_NEAR(glm::distance(shape.a, c.a), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::distance(shape.b, c.b), 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(shape.radius, c.radius);
    }
}

TEST_F(PhysicsTest, WalkersShapeFollowsChangesMadeAfterItWasRead) {
    // The walker's world sizes and its upright centre outlast its own steps and turns; every
    // other change below must still show in the next shape. Capsule: radius 0.3, height 1.8,
    // centre 0.9 up, feet at (1, 0, 1) in the horde.
    GameObject& horde = scene.CreateObject("horde");
    GameObject& walker = Zombie("walker", {0, 0, 0});
    walker.SetParent(&horde, false);
    walker.transform().SetLocalPosition({1, 0, 1});
    const auto& capsule = *walker.GetComponent<CapsuleCollider>();
    const auto expectShape = [&](glm::vec3 a, glm::vec3 b, float radius) {
        const Collider::Shape shape = capsule.worldShape();
        EXPECT_NEAR(glm::distance(shape.a, a), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::distance(shape.b, b), 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(shape.radius, radius);
    };
    expectShape({1, 0.3f, 1}, {1, 1.5f, 1}, 0.3f);

    walker.transform().SetLocalRotation(glm::angleAxis(glm::radians(40.0f), glm::vec3(0, 1, 0)));
    walker.transform().SetLocalPosition({2, 0, 1});
    SCOPED_TRACE("a step and a turn");
    expectShape({2, 0.3f, 1}, {2, 1.5f, 1}, 0.3f);
    horde.transform().SetPosition({4, 0, 0});
    SCOPED_TRACE("the horde moved");
    expectShape({6, 0.3f, 1}, {6, 1.5f, 1}, 0.3f);
    horde.transform().SetLocalScale({1, 2, 1});
    SCOPED_TRACE("the horde scaled: radius by 2, centre 1.8 up, segment 3.6 - 1.2 long");
    expectShape({6, 0.6f, 1}, {6, 3.0f, 1}, 0.6f);
    horde.transform().SetLocalScale({1, 1, 1});
    walker.transform().SetLocalScale({1, 0.5f, 1});
    SCOPED_TRACE("the walker scaled: centre 0.45 up, segment 0.9 - 0.6 long");
    expectShape({6, 0.3f, 1}, {6, 0.6f, 1}, 0.3f);
    walker.transform().SetLocalScale({1, 1, 1});
    horde.transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    SCOPED_TRACE("the horde on its side: the walker's +y points along -x");
    expectShape({3.7f, 2, 1}, {2.5f, 2, 1}, 0.3f);
    horde.transform().SetRotation(glm::quat(1, 0, 0, 0));
    walker.transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
    SCOPED_TRACE("the walker tipped forward: its +y points along +z");
    expectShape({6, 0, 1.3f}, {6, 0, 2.5f}, 0.3f);
    walker.transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    GameObject& other = scene.CreateObject("other horde");
    other.transform().SetPosition({-3, 1, 0});
    walker.SetParent(&other, false);
    SCOPED_TRACE("moved to another horde, keeping its local place");
    expectShape({-1, 1.3f, 1}, {-1, 2.5f, 1}, 0.3f);
    walker.transform().SetLocalPosition({2, 0, 1});
    walker.GetComponent<CapsuleCollider>()->radius = 0.5f;
    SCOPED_TRACE("a step and a new radius at once");
    expectShape({-1, 1.5f, 1}, {-1, 2.3f, 1}, 0.5f);
    walker.transform().SetLocalPosition({3, 0, 1});
    walker.GetComponent<CapsuleCollider>()->center = glm::vec3(0, 1.0f, 0);
    SCOPED_TRACE("a step and a new centre at once");
    expectShape({0, 1.6f, 1}, {0, 2.4f, 1}, 0.5f);
}

// Fast bodies ----------------------------------------------------------------------------------

TEST_F(PhysicsTest, FastBulletNeverPassesThroughAZombie) {
    struct FastCase {
        float speed;  // units per second
        float start;  // x where the bullet starts; the zombie stands at x = 0
    };
    // At 60 units per second a step covers 1.2 units, more than the 0.7 the two shapes span:
    // from -0.6 the bullet lands at +0.6 and neither end of the step touches the zombie.
    const FastCase cases[] = {{15.0f, -3.0f}, {15.0f, -3.13f}, {60.0f, -0.6f}, {60.0f, -3.0f},
                              {60.0f, -3.37f}, {120.0f, -5.0f}, {120.0f, -5.55f}};
    for (const FastCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " from " << c.start);
        engine::Runtime caseRuntime;
        engine::Scene& caseScene = caseRuntime.CreateScene("fast");
        GameObject& zombie = caseScene.CreateObject("zombie");
        auto& capsule = zombie.AddComponent<CapsuleCollider>();
        capsule.radius = 0.3f;
        capsule.height = 1.8f;
        capsule.center = glm::vec3(0, 0.9f, 0);
        auto& zombieLog = zombie.AddComponent<ContactLog>();
        GameObject& bullet = caseScene.CreateObject("bullet");
        bullet.transform().SetPosition({c.start, 1.0f, 0});
        bullet.AddComponent<SphereCollider>().radius = 0.05f;
        bullet.AddComponent<Rigidbody>().velocity = glm::vec3(c.speed, 0, 0);
        auto& bulletLog = bullet.AddComponent<ContactLog>();
        caseScene.Begin();
        for (int i = 0; i < 30; ++i) caseRuntime.Frame(kStep);

        ASSERT_EQ(zombieLog.count(), 1);
        ASSERT_EQ(bulletLog.count(), 1);
        EXPECT_GT(bullet.transform().position().x, 1.0f);  // it flew on: contacts push nothing
        const Contact& hit = zombieLog.contacts[0];
        EXPECT_EQ(hit.self, &capsule);
        EXPECT_EQ(hit.otherObject, &bullet);
        EXPECT_FALSE(hit.trigger);
        // The bullet's centre where it first touched the zombie's side.
        EXPECT_NEAR(hit.point.x, -0.35f, 0.002f);
        EXPECT_NEAR(hit.point.y, 1.0f, 1e-5f);
        EXPECT_EQ(bulletLog.contacts[0].point, hit.point);
        EXPECT_EQ(bulletLog.contacts[0].otherObject, &zombie);
    }
}

TEST_F(PhysicsTest, NearerOfTwoZombiesInOneStepIsReportedFirst) {
    // Created far one first, so creation order would pick the wrong one.
    GameObject& far = Zombie("far", {1.0f, 0, 0});
    GameObject& near = Zombie("near", {0.2f, 0, 0});
    GameObject& bullet = Ball("bullet", {-0.6f, 1.0f, 0}, 0.05f, true, {100.0f, 0, 0});
    // A plain bullet is spent on its first zombie.
    Log(near).react = [&](const Contact& c) { scene.Destroy(*c.otherObject); };
    std::vector<GameObject*> bulletTouched;
    Log(bullet).react = [&](const Contact& c) { bulletTouched.push_back(c.otherObject); };
    scene.Begin();
    Steps(1);
    EXPECT_EQ(Log(near).count(), 1);
    EXPECT_EQ(Log(far).count(), 0);
    // The spent bullet still hears of the touch that spent it, and nothing else.
    EXPECT_EQ(bulletTouched, std::vector<GameObject*>{&near});
    EXPECT_EQ(scene.Find("bullet"), nullptr);
    Steps(3);
    EXPECT_EQ(Log(far).count(), 0);
}

// Reporting once -------------------------------------------------------------------------------

TEST_F(PhysicsTest, TouchIsReportedOnceUntilThePairSeparates) {
    GameObject& zone = Ball("zone", {0, 0, 0}, 1.0f);
    zone.GetComponent<SphereCollider>()->isTrigger = true;
    GameObject& walker = Ball("walker", {-2.0f, 0, 0}, 0.1f, true, {10.0f, 0, 0});
    scene.Begin();
    Steps(5);  // x = -1.0: touching the zone's rim
    ASSERT_EQ(Log(zone).count(), 1);
    ASSERT_EQ(Log(walker).count(), 1);
    EXPECT_TRUE(Log(zone).contacts[0].trigger);
    EXPECT_EQ(Log(zone).contacts[0].other, walker.GetComponent<SphereCollider>());
    EXPECT_EQ(Log(walker).contacts[0].self, walker.GetComponent<SphereCollider>());

    Body(walker).velocity = glm::vec3(0.0f);
    Steps(20);
    Body(walker).velocity = glm::vec3(-5.0f, 0, 0);
    Steps(1);  // x = -1.1: grazing the rim, still touching
    EXPECT_EQ(Log(zone).count(), 1);
    Steps(2);  // x = -1.3: apart
    EXPECT_EQ(Log(zone).count(), 1);
    Body(walker).velocity = glm::vec3(10.0f, 0, 0);
    Steps(1);  // x = -1.1: touching again at the very end of the step
    EXPECT_EQ(Log(zone).count(), 2);
    EXPECT_EQ(Log(walker).count(), 2);

    // Switched off and on between two steps: the pair was forgotten and starts anew.
    Body(walker).velocity = glm::vec3(0.0f);
    walker.GetComponent<Collider>()->SetEnabled(false);
    walker.GetComponent<Collider>()->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(Log(zone).count(), 3);
}

TEST(PhysicsTriggerTest, APairIsATriggerWhenEitherShapeIsOneWhicheverCameFirst) {
    struct TriggerCase {
        const char* name;
        bool firstIsTrigger;
        bool secondIsTrigger;
        bool expected;
    };
    const TriggerCase cases[] = {
        {"neither", false, false, false},
        {"the first made", true, false, true},
        {"the second made", false, true, true},
        {"both", true, true, true},
    };
    for (const TriggerCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Runtime runtime;
        engine::Scene& scene = runtime.CreateScene("triggers");
        GameObject& first = scene.CreateObject("first");
        first.AddComponent<SphereCollider>().isTrigger = c.firstIsTrigger;
        first.AddComponent<Rigidbody>();
        auto& firstLog = first.AddComponent<ContactLog>();
        GameObject& second = scene.CreateObject("second");
        second.transform().SetPosition({0.5f, 0, 0});
        second.AddComponent<SphereCollider>().isTrigger = c.secondIsTrigger;
        auto& secondLog = second.AddComponent<ContactLog>();
        scene.Begin();
        runtime.Frame(kStep);
        ASSERT_EQ(firstLog.count(), 1);
        ASSERT_EQ(secondLog.count(), 1);
        EXPECT_EQ(firstLog.contacts[0].trigger, c.expected);
        EXPECT_EQ(secondLog.contacts[0].trigger, c.expected);
    }
}

TEST_F(PhysicsTest, PassThroughIsForgottenOnceApart) {
    GameObject& zombie = Zombie("zombie", {0, 0, 0});
    GameObject& bullet = Ball("bullet", {-0.6f, 1.0f, 0}, 0.05f, true, {60.0f, 0, 0});
    scene.Begin();
    Steps(1);  // jumps through the zombie to x = 0.6
    EXPECT_EQ(Log(zombie).count(), 1);
    Body(bullet).velocity = glm::vec3(-60.0f, 0, 0);
    Steps(1);  // and straight back
    EXPECT_EQ(Log(zombie).count(), 2);
}

// Who takes part -------------------------------------------------------------------------------

TEST_F(PhysicsTest, SwitchedOffShapesReportNothingAndNewOverlapsReportAgain) {
    struct OffCase {
        const char* name;
        std::function<void(GameObject& bullet, GameObject& zombie)> off;
        std::function<void(GameObject& bullet, GameObject& zombie)> on;
    };
    const OffCase cases[] = {
        {"bullet collider disabled", [](GameObject& b, GameObject&) { b.GetComponent<Collider>()->SetEnabled(false); },
         [](GameObject& b, GameObject&) { b.GetComponent<Collider>()->SetEnabled(true); }},
        {"zombie collider disabled", [](GameObject&, GameObject& z) { z.GetComponent<Collider>()->SetEnabled(false); },
         [](GameObject&, GameObject& z) { z.GetComponent<Collider>()->SetEnabled(true); }},
        {"zombie inactive", [](GameObject&, GameObject& z) { z.SetActive(false); },
         [](GameObject&, GameObject& z) { z.SetActive(true); }},
        {"zombie's parent inactive", [](GameObject&, GameObject& z) { z.parent()->SetActive(false); },
         [](GameObject&, GameObject& z) { z.parent()->SetActive(true); }},
        {"bullet's body disabled", [](GameObject& b, GameObject&) { b.GetComponent<Rigidbody>()->SetEnabled(false); },
         [](GameObject& b, GameObject&) { b.GetComponent<Rigidbody>()->SetEnabled(true); }},
    };
    for (const OffCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Runtime caseRuntime;
        engine::Scene& caseScene = caseRuntime.CreateScene("off");
        GameObject& group = caseScene.CreateObject("group");
        GameObject& zombie = caseScene.CreateObject("zombie", &group);
        zombie.AddComponent<CapsuleCollider>().radius = 0.3f;
        auto& zombieLog = zombie.AddComponent<ContactLog>();
        GameObject& bullet = caseScene.CreateObject("bullet");
        bullet.transform().SetPosition({0.1f, 0, 0});
        bullet.AddComponent<SphereCollider>().radius = 0.05f;
        bullet.AddComponent<Rigidbody>();
        auto& bulletLog = bullet.AddComponent<ContactLog>();
        caseScene.Begin();
        c.off(bullet, zombie);
        for (int i = 0; i < 3; ++i) caseRuntime.Frame(kStep);
        EXPECT_EQ(zombieLog.count(), 0);
        EXPECT_EQ(bulletLog.count(), 0);
        c.on(bullet, zombie);
        caseRuntime.Frame(kStep);
        EXPECT_EQ(zombieLog.count(), 1);
        // Switched off and on again while overlapping: the pair starts anew.
        c.off(bullet, zombie);
        caseRuntime.Frame(kStep);
        c.on(bullet, zombie);
        caseRuntime.Frame(kStep);
        EXPECT_EQ(zombieLog.count(), 2);
        EXPECT_EQ(bulletLog.count(), 2);
    }
}

TEST_F(PhysicsTest, PairsNeedABodyAndTwoObjects) {
    // Two overlapping shapes without bodies, and two shapes on one body's object.
    GameObject& wall = Ball("wall", {0, 0, 0}, 1.0f);
    GameObject& post = Ball("post", {0.5f, 0, 0}, 1.0f);
    GameObject& soldier = Ball("soldier", {10.0f, 0, 0}, 0.3f, true);
    soldier.AddComponent<CapsuleCollider>();
    // A kinematic body stays where the game puts it but still touches.
    GameObject& turret = Ball("turret", {0.0f, 0, 1.1f}, 0.3f, true, {5.0f, 0, 0});
    Body(turret).isKinematic = true;
    scene.Begin();
    Steps(3);
    EXPECT_EQ(Log(soldier).count(), 0);
    EXPECT_EQ(turret.transform().position(), glm::vec3(0.0f, 0, 1.1f));
    EXPECT_EQ(Log(turret).count(), 2);  // the wall and the post
    EXPECT_EQ(Log(wall).count(), 1);
    EXPECT_EQ(Log(post).count(), 1);
}

TEST_F(PhysicsTest, DisabledBehaviourHearsNothing) {
    GameObject& zombie = Zombie("zombie", {0, 0, 0});
    auto& off = zombie.AddComponent<ContactLog>();
    off.SetEnabled(false);
    Ball("bullet", {0, 1.0f, 0}, 0.05f, true);
    scene.Begin();
    Steps(1);
    EXPECT_EQ(Log(zombie).count(), 1);
    EXPECT_EQ(off.count(), 0);
}

TEST_F(PhysicsTest, LayerMatrixDecidesWhichLayersTouch) {
    constexpr int kBullets = 8;
    constexpr int kEnemies = 9;
    constexpr int kAllies = 10;
    physics().SetLayerCollision(kEnemies, kBullets, false);
    EXPECT_FALSE(physics().LayersCollide(kBullets, kEnemies));
    EXPECT_TRUE(physics().LayersCollide(kBullets, kAllies));
    EXPECT_TRUE(physics().LayersCollide(kBullets, kBullets));
    {
        engine::LogCapture capture;
        physics().SetLayerCollision(32, 1, false);
        EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "outside 0 to 31"));
    }

    GameObject& enemy = Zombie("enemy", {0, 0, 0});
    enemy.SetLayer(kEnemies);
    GameObject& ally = Zombie("ally", {0.2f, 0, 0});
    ally.SetLayer(kAllies);
    GameObject& bullet = Ball("bullet", {0.1f, 1.0f, 0}, 0.05f, true);
    bullet.SetLayer(kBullets);
    scene.Begin();
    Steps(2);
    EXPECT_EQ(Log(enemy).count(), 0);
    EXPECT_EQ(Log(ally).count(), 1);

    physics().SetLayerCollision(kBullets, kEnemies, true);
    Steps(1);
    EXPECT_EQ(Log(enemy).count(), 1);
}

TEST_F(PhysicsTest, TwoBodiesUseTheirRelativeMotion) {
    // In formation: the one behind never reaches the one ahead, though each jumps through the
    // other's place.
    GameObject& lead = Ball("lead", {1.0f, 0, 0}, 0.1f, true, {100.0f, 0, 0});
    GameObject& wing = Ball("wing", {0.0f, 0, 0}, 0.1f, true, {100.0f, 0, 0});
    // Head on: they meet in the middle of the step although both end far apart.
    GameObject& left = Ball("left", {-1.0f, 5.0f, 0}, 0.3f, true, {75.0f, 0, 0});
    GameObject& right = Ball("right", {1.0f, 5.0f, 0}, 0.3f, true, {-75.0f, 0, 0});
    scene.Begin();
    Steps(1);
    EXPECT_EQ(Log(lead).count(), 0);
    EXPECT_EQ(Log(wing).count(), 0);
    ASSERT_EQ(Log(left).count(), 1);
    EXPECT_EQ(Log(right).count(), 1);
    EXPECT_NEAR(std::abs(Log(left).contacts[0].point.x), 0.3f, 0.002f);
}

TEST_F(PhysicsTest, PooledBulletSweepsOnlyFromWhereItIsFiredAgain) {
    GameObject& zombie = Zombie("zombie", {0, 0, 0});
    GameObject& pool = Ball("bullet", {0, 50.0f, 0}, 0.05f, true);  // the template, parked aside
    GameObject* fired = &scene.Instantiate(pool, {-3.0f, 1.0f, 0}, glm::quat(1, 0, 0, 0));
    Body(*fired).velocity = glm::vec3(1.0f, 0, 0);
    scene.Begin();
    Steps(1);
    // Spent where it flies and returned to the pool in a frame without a physics step, then
    // fired again on the far side of the zombie, flying away from it.
    scene.Destroy(*fired);
    runtime.Frame(0.0f);
    GameObject& again = scene.Instantiate(pool, {3.0f, 1.0f, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_EQ(&again, fired);
    Body(again).velocity = glm::vec3(10.0f, 0, 0);
    Steps(3);
    EXPECT_EQ(Log(zombie).count(), 0);
}

// Handlers that change the scene ----------------------------------------------------------------

TEST_F(PhysicsTest, HandlersMayDeactivateOrDestroyTheOtherSide) {
    // Created before the zombie, so each bullet hears of its touch first.
    GameObject& bullet = Ball("bullet", {-0.1f, 1.0f, 0}, 0.05f, true);
    GameObject& second = Ball("second", {0.1f, 1.0f, 0}, 0.05f, true);
    GameObject& zombie = Zombie("zombie", {0, 0, 0});
    int zombieHeard = 0;
    Log(zombie).react = [&](const Contact&) { ++zombieHeard; };
    // The bullet switches the zombie off before the zombie hears of it: the zombie, its other
    // touch and the pair are all gone.
    Log(bullet).react = [&](const Contact& c) { c.otherObject->SetActive(false); };
    Log(second).react = [&](const Contact& c) { scene.Destroy(*c.otherObject); };
    scene.Begin();
    Steps(1);
    EXPECT_EQ(zombieHeard, 0);
    EXPECT_EQ(Log(bullet).count(), 1);
    EXPECT_EQ(Log(second).count(), 0);

    // Back on while still overlapping: a new touch. The second bullet destroys the zombie,
    // which still hears of the touch that destroyed it.
    Log(bullet).react = nullptr;
    zombie.SetActive(true);
    Steps(1);
    EXPECT_EQ(Log(bullet).count(), 2);
    EXPECT_EQ(Log(second).count(), 1);
    EXPECT_EQ(zombieHeard, 2);
    EXPECT_EQ(scene.Find("zombie"), nullptr);
    Steps(2);
    EXPECT_EQ(Log(bullet).count(), 2);
    EXPECT_EQ(Log(second).count(), 1);
}

TEST_F(PhysicsTest, HandlersMayDisableCollidersAndCreateBodies) {
    constexpr int kShards = 9;
    constexpr int kShardCount = 1100;  // more than the world reserves, so its lists must grow
    physics().SetLayerCollision(kShards, kShards, false);
    GameObject& zombie = Zombie("zombie", {0, 0, 0});
    GameObject& bullet = Ball("bullet", {0, 1.0f, 0}, 0.05f, true);
    bool burst = false;
    int shardContacts = 0;
    Log(zombie).react = [&](const Contact& c) {
        if (c.otherObject != &bullet) {
            ++shardContacts;
            return;
        }
        if (burst) return;
        // The zombie spends the bullet and bursts into shards that touch it from the next step.
        burst = true;
        c.other->SetEnabled(false);
        for (int i = 0; i < kShardCount; ++i) {
            GameObject& shard = scene.CreateObject("shard");
            shard.SetLayer(kShards);
            shard.transform().SetPosition({0, 0.5f, 0});
            shard.AddComponent<SphereCollider>().radius = 0.05f;
            shard.AddComponent<Rigidbody>().velocity = glm::vec3(0, 0, 1.0f);
        }
    };
    scene.Begin();
    Steps(1);
    EXPECT_EQ(Log(zombie).count(), 1);
    EXPECT_EQ(Log(bullet).count(), 0);  // its collider was off when its turn came
    EXPECT_EQ(shardContacts, 0);        // made during the step: they join the next one
    Steps(1);
    EXPECT_EQ(shardContacts, kShardCount);
    EXPECT_EQ(Log(bullet).count(), 0);

    // Switched on again while overlapping: a new touch.
    bullet.GetComponent<Collider>()->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(Log(bullet).count(), 1);
    EXPECT_EQ(Log(zombie).count(), 2 + kShardCount);
}

TEST_F(PhysicsTest, ColliderSwitchedOnByAHandlerSweepsFromWhereTheStepLeftIt) {
    // A bullet's touch brings a zombie into play (its object or its collider switched on); the
    // game carries it 2 units along z before the next step, through a resting shot 1 unit down
    // its way: its sweep starts where it was switched on, so it meets the shot on the way.
    for (const bool wholeObject : {true, false}) {
        SCOPED_TRACE(wholeObject ? "object switched on" : "collider switched on");
        engine::Runtime caseRuntime;
        engine::Scene& caseScene = caseRuntime.CreateScene("handler");
        auto zombie = [&](const char* name, glm::vec3 feet) -> GameObject& {
            GameObject& object = caseScene.CreateObject(name);
            object.transform().SetPosition(feet);
            auto& capsule = object.AddComponent<CapsuleCollider>();
            capsule.radius = 0.3f;
            capsule.center = glm::vec3(0, 0.9f, 0);
            object.AddComponent<ContactLog>();
            return object;
        };
        auto ball = [&](const char* name, glm::vec3 place) -> GameObject& {
            GameObject& object = caseScene.CreateObject(name);
            object.transform().SetPosition(place);
            object.AddComponent<SphereCollider>().radius = 0.05f;
            object.AddComponent<Rigidbody>();
            object.AddComponent<ContactLog>();
            return object;
        };
        GameObject& target = zombie("target", {0, 0, 0});
        GameObject& bullet = ball("bullet", {-0.1f, 1.0f, 0});
        GameObject& pooled = zombie("pooled", {5.0f, 0, 0});
        GameObject& shot = ball("shot", {5.0f, 1.0f, 1.0f});
        Collider& pooledShape = *pooled.GetComponent<Collider>();
        if (wholeObject) {
            pooled.SetActive(false);
        } else {
            pooledShape.SetEnabled(false);
        }
        Log(bullet).react = [&](const Contact&) {
            if (wholeObject) {
                pooled.SetActive(true);
            } else {
                pooledShape.SetEnabled(true);
            }
        };
        caseScene.Begin();
        caseRuntime.Frame(kStep);
        ASSERT_EQ(Log(target).count(), 1);
        EXPECT_EQ(Log(pooled).count(), 0);

        pooled.transform().SetPosition({5.0f, 0, 2.0f});
        caseRuntime.Frame(kStep);
        EXPECT_EQ(Log(pooled).count(), 1);
        EXPECT_EQ(Log(shot).count(), 1);
    }
}

TEST(PhysicsPoolTest, ColliderSwitchedOffSweepsAnewOnlyWhenAStepWentByWithoutIt) {
    // A zombie in play, then switched off, carried 2 units along z through a resting shot and
    // switched on again. Back before the next step, it never left play: its sweep starts where
    // the last step left it and meets the shot. After a step without it, it starts where it
    // stands and does not.
    struct PoolCase {
        const char* name;
        bool stepWhileOff;
        int touches;
    };
    for (const PoolCase& c : {PoolCase{"back before the next step", false, 1}, PoolCase{"a step went by", true, 0}}) {
        SCOPED_TRACE(c.name);
        engine::Runtime caseRuntime;
        engine::Scene& caseScene = caseRuntime.CreateScene("pool");
        GameObject& zombie = caseScene.CreateObject("zombie");
        auto& capsule = zombie.AddComponent<CapsuleCollider>();
        capsule.radius = 0.3f;
        capsule.center = glm::vec3(0, 0.9f, 0);
        auto& zombieLog = zombie.AddComponent<ContactLog>();
        GameObject& shot = caseScene.CreateObject("shot");
        shot.transform().SetPosition({0, 1.0f, 1.0f});
        shot.AddComponent<SphereCollider>().radius = 0.05f;
        shot.AddComponent<Rigidbody>();
        caseScene.Begin();
        caseRuntime.Frame(kStep);
        zombie.SetActive(false);
        if (c.stepWhileOff) caseRuntime.Frame(kStep);
        zombie.transform().SetPosition({0, 0, 2.0f});
        zombie.SetActive(true);
        caseRuntime.Frame(kStep);
        EXPECT_EQ(zombieLog.count(), c.touches);
    }
}

TEST_F(PhysicsTest, ColliderMovedSinceTheLastStepIsMetWhereItStandsNow) {
    GameObject& horde = scene.CreateObject("horde");
    GameObject& zombie = Zombie("zombie", {0, 0, 0});
    zombie.SetParent(&horde, false);
    GameObject& bullet = Ball("bullet", {-3.0f, 1.0f, 0}, 0.05f, true, {15.0f, 0, 0});
    scene.Begin();
    Steps(1);
    // Its parent carries it out of the bullet's way between two steps: the bullet flies past.
    horde.transform().SetPosition({0, 0, 5.0f});
    Steps(30);
    EXPECT_EQ(Log(zombie).count(), 0);
    EXPECT_EQ(Log(bullet).count(), 0);

    // And back into the way of a second bullet: met where it stands now.
    horde.transform().SetPosition({0, 0, 0});
    GameObject& second = Ball("second", {-3.0f, 1.0f, 0}, 0.05f, true, {15.0f, 0, 0});
    Steps(30);
    ASSERT_EQ(Log(second).count(), 1);
    EXPECT_NEAR(Log(second).contacts[0].point.x, -0.35f, 0.002f);
}

TEST_F(PhysicsTest, MoverIsComparedOnlyWithCollidersItsLayerTouchesNearIt) {
    constexpr int kBullets = 8;
    constexpr int kAllies = 9;
    constexpr int kEnemies = 10;
    constexpr int kCrowd = 40;
    physics().SetLayerCollision(kBullets, kAllies, false);
    GameObject& bullet = Ball("bullet", {0, 1.0f, 0}, 0.05f, true);
    bullet.SetLayer(kBullets);
    GameObject& enemy = Zombie("enemy", {0.1f, 0, 0});
    enemy.SetLayer(kEnemies);
    for (int i = 0; i < kCrowd; ++i) Zombie("ally", {0.01f * static_cast<float>(i), 0, 0.1f}).SetLayer(kAllies);
    scene.Begin();
    Steps(1);
    // The allies stand on the bullet, but its layer cannot touch theirs: never compared.
    EXPECT_EQ(physics().lastStepPairTests(), 1);
    EXPECT_EQ(Log(enemy).count(), 1);

    // Enemies far down the field are left out by distance; one sharing a hashed square with
    // the bullet's may still be compared.
    for (int i = 0; i < kCrowd; ++i) Zombie("far", {100.0f + 3.0f * static_cast<float>(i), 0, 0}).SetLayer(kEnemies);
    Steps(1);
    EXPECT_LE(physics().lastStepPairTests(), 5);
}

TEST_F(PhysicsTest, NothingEscapesTheBroadPhaseByItsSizeSpeedOrPlace) {
    struct PlaceCase {
        const char* name;
        glm::vec3 zombie;    // feet
        float zombieRadius;
        glm::vec3 bullet;    // where it starts
        glm::vec3 velocity;  // units per second
    };
    const PlaceCase cases[] = {
        {"a zombie wider than the squares", {30.0f, 0, 0}, 20.0f, {12.0f, 1.0f, 0}, {0, 0, 0}},
        {"a bullet crossing many squares in one step", {0, 0, 0}, 0.3f, {-60.0f, 1.0f, 0}, {5000.0f, 0, 0}},
        {"far beyond the squares", {2.0e6f, 0, 0}, 0.3f, {2.0e6f - 0.2f, 1.0f, 0}, {0, 0, 0}},
        {"below zero on both axes", {-3.9f, 0, -3.9f}, 0.3f, {-3.6f, 1.0f, -3.7f}, {0, 0, 0}},
        {"either side of a square's edge", {1.9f, 0, 0}, 0.3f, {2.3f, 1.0f, 0}, {0, 0, 0}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Runtime caseRuntime;
        engine::Scene& caseScene = caseRuntime.CreateScene("place");
        GameObject& zombie = caseScene.CreateObject("zombie");
        zombie.transform().SetPosition(c.zombie);
        auto& capsule = zombie.AddComponent<CapsuleCollider>();
        capsule.radius = c.zombieRadius;
        capsule.center = glm::vec3(0, 0.9f, 0);
        auto& zombieLog = zombie.AddComponent<ContactLog>();
        GameObject& bullet = caseScene.CreateObject("bullet");
        bullet.transform().SetPosition(c.bullet);
        bullet.AddComponent<SphereCollider>().radius = 0.2f;
        bullet.AddComponent<Rigidbody>().velocity = c.velocity;
        caseScene.Begin();
        caseRuntime.Frame(kStep);
        EXPECT_EQ(zombieLog.count(), 1);
    }
}

// Queries ----------------------------------------------------------------------------------------

TEST_F(PhysicsTest, OverlapSphereFindsTheShapesTakingPartWithinReach) {
    GameObject& zombie = Zombie("zombie", {0, 0, 0});
    GameObject& ally = Zombie("ally", {1.0f, 0, 0});
    ally.SetLayer(3);
    GameObject& off = Zombie("off", {0.5f, 0, 0});
    off.SetActive(false);
    Zombie("far", {5.0f, 0, 0});
    std::vector<Collider*> found{nullptr, nullptr};  // cleared first

    physics().OverlapSphere({0.5f, 1.0f, 0}, 0.25f, found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], zombie.GetComponent<Collider>());
    EXPECT_EQ(found[1], ally.GetComponent<Collider>());

    physics().OverlapSphere({0.5f, 1.0f, 0}, 0.25f, found, ~(1u << 3));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], zombie.GetComponent<Collider>());

    physics().OverlapSphere({0.5f, 1.0f, 0}, 0.15f, found);
    EXPECT_TRUE(found.empty());
}

}  // namespace
