#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/MathUtil.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Visual.h"
#include "platform/CharacterPose.h"
#include "platform/WorldSnapshot.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The battle's two kinds of clips: the soldier's fire clip with its shot at 0.25 s, and the
// zombie's bite with its blow at 0.7 s, both played in the state named "Attack".
std::shared_ptr<const engine::AnimatorController> Clips(bool zombie) {
    engine::AnimatorControllerDefinition definition(zombie ? "zombie" : "soldier");
    engine::AnimationClip idle{"idle", 2.0f, true, 0.0f, {}};
    engine::AnimationClip run{"run", 0.8f, true, 0.0f, {}};
    engine::AnimationClip fire{"fire", 0.9f, true, 0.0f, {{0.25f, "Shooting"}}};
    engine::AnimationClip bite{"bite", 1.2f, true, 0.0f, {{0.7f, "Attack"}}};
    engine::AnimationClip death{"death", 1.6f, false, 0.0f, {}};
    definition.AddState("Idle", idle).AddState("Run", run).AddState("Attack", zombie ? bite : fire);
    definition.AddState("Death", death);
    return std::make_shared<const engine::AnimatorController>(std::move(definition));
}

// A hand-built field: the battle camera at (9, 10, 0) looking at the origin and the sun.
class WorldSnapshotTest : public ::testing::Test {
protected:
    WorldSnapshotTest() : scene(runtime.CreateScene("t")) {
        engine::GameObject& eye = scene.CreateObject("Camera");
        eye.transform().SetPosition(glm::vec3(9.0f, 10.0f, 0.0f));
        eye.transform().SetRotation(engine::LookRotation(-glm::vec3(9.0f, 10.0f, 0.0f)));
        camera = &eye.AddComponent<engine::Camera>();
        sun = &scene.CreateObject("Sun");
        sun->transform().SetRotation(glm::angleAxis(glm::radians(50.0f), engine::kRight));
        light = &sun->AddComponent<engine::Light>();
    }

    engine::GameObject& Model(const std::string& key, glm::vec3 position, engine::GameObject* parent = nullptr) {
        engine::GameObject& object = scene.CreateObject(key, parent);
        object.transform().SetPosition(position);
        object.AddComponent<engine::Visual>(key, glm::vec4(1.0f));
        return object;
    }

    engine::Runtime runtime;
    engine::Scene& scene;
    engine::Camera* camera = nullptr;
    engine::GameObject* sun = nullptr;
    engine::Light* light = nullptr;
    platform::WorldSnapshot snapshot;
};

TEST_F(WorldSnapshotTest, OneInstancePerActiveEnabledVisualInCreationOrderOfKeys) {
    Model("zombie_worker", glm::vec3(-3.0f, 0.0f, 0.0f));
    engine::GameObject& boss = Model("zombie_worker", glm::vec3(-5.0f, 0.0f, 1.0f));
    boss.transform().SetLocalScale(glm::vec3(2.0f));
    Model("player", glm::vec3(0.0f));
    Model("zombie_worker", glm::vec3(-6.0f, 0.0f, 0.0f)).SetActive(false);
    Model("zombie_patient", glm::vec3(-6.0f, 0.0f, 2.0f)).GetComponent<engine::Visual>()->SetEnabled(false);
    engine::GameObject& hidden = scene.CreateObject("Hidden");
    hidden.SetActive(false);
    Model("coin", glm::vec3(1.0f), &hidden);

    snapshot.Capture(scene, runtime);

    EXPECT_TRUE(snapshot.cameraOn());
    EXPECT_EQ(snapshot.instanceCount("zombie_worker"), 2);
    EXPECT_EQ(snapshot.instanceCount("player"), 1);
    EXPECT_EQ(snapshot.instanceCount("zombie_patient"), 0);
    EXPECT_EQ(snapshot.instanceCount("coin"), 0);
    EXPECT_EQ(snapshot.totalInstances(), 3);
    ASSERT_GE(snapshot.batches().size(), 2u);
    EXPECT_EQ(snapshot.batches()[0].key, "zombie_worker");
    EXPECT_EQ(snapshot.batches()[1].key, "player");
    // The boss's world matrix carries its scale and place.
    const glm::mat4& world = snapshot.batches()[0].instances[1].world;
    EXPECT_FLOAT_EQ(glm::length(glm::vec3(world[1])), 2.0f);
    EXPECT_FLOAT_EQ(world[3].x, -5.0f);
    EXPECT_FLOAT_EQ(world[3].z, 1.0f);
    EXPECT_EQ(snapshot.Dump(), "camera on\nlight main shadows none 1024\ntexture limit 0\nzombie_worker 2\nplayer 1\n");
}

TEST_F(WorldSnapshotTest, ADisabledOrInactiveCameraDrawsNothing) {
    Model("player", glm::vec3(0.0f));
    snapshot.Capture(scene, runtime);
    ASSERT_EQ(snapshot.totalInstances(), 1);

    camera->SetEnabled(false);
    snapshot.Capture(scene, runtime);
    EXPECT_FALSE(snapshot.cameraOn());
    EXPECT_EQ(snapshot.totalInstances(), 0);
    EXPECT_EQ(snapshot.Dump().rfind("camera off\n", 0), 0u);

    camera->SetEnabled(true);
    camera->gameObject().SetActive(false);
    snapshot.Capture(scene, runtime);
    EXPECT_FALSE(snapshot.cameraOn());
}

TEST_F(WorldSnapshotTest, TakesTheMainLightAndTheTextureQuality) {
    light->SetShadows(engine::LightShadows::Soft);
    light->SetShadowResolution(engine::ShadowResolution::VeryHigh);
    light->SetColor(glm::vec3(1.0f, 0.5f, 0.25f));
    light->SetIntensity(0.8f);
    runtime.quality().masterTextureLimit = 2;

    snapshot.Capture(scene, runtime);

    ASSERT_TRUE(snapshot.hasLight());
    const platform::WorldLight& captured = snapshot.light();
    EXPECT_EQ(captured.shadows, engine::LightShadows::Soft);
    EXPECT_EQ(captured.shadowMapSize, 4096);
    EXPECT_FLOAT_EQ(captured.intensity, 0.8f);
    EXPECT_FLOAT_EQ(captured.color.g, 0.5f);
    // Turned 50° about x, the light travels down and toward +z.
    EXPECT_NEAR(captured.direction.y, -0.766f, 1e-3f);
    EXPECT_NEAR(captured.direction.z, 0.643f, 1e-3f);
    EXPECT_EQ(snapshot.textureLimit(), 2);
    EXPECT_NE(snapshot.Dump().find("shadows soft 4096"), std::string::npos);
}

TEST_F(WorldSnapshotTest, FindsTheLightAgainWhenItsObjectGoesOrTheSceneChanges) {
    light->SetShadows(engine::LightShadows::Hard);
    snapshot.Capture(scene, runtime);
    ASSERT_TRUE(snapshot.hasLight());

    scene.Destroy(*sun);
    runtime.Frame(kFrame);
    snapshot.Capture(scene, runtime);
    EXPECT_FALSE(snapshot.hasLight());
    EXPECT_EQ(snapshot.light().shadows, engine::LightShadows::None);

    engine::Scene& next = runtime.CreateScene("next");
    engine::GameObject& eye = next.CreateObject("Camera");
    eye.AddComponent<engine::Camera>();
    engine::GameObject& point = next.CreateObject("Lamp");
    point.AddComponent<engine::Light>().SetType(engine::LightType::Point);
    next.CreateObject("Sun").AddComponent<engine::Light>().SetShadows(engine::LightShadows::Soft);
    snapshot.Capture(next, runtime);
    ASSERT_TRUE(snapshot.hasLight());
    EXPECT_EQ(snapshot.light().shadows, engine::LightShadows::Soft);
}

TEST_F(WorldSnapshotTest, ASteadyFrameReusesTheStorageOfTheFrameBefore) {
    for (int i = 0; i < 20; ++i) Model(i % 2 == 0 ? "zombie_worker" : "bullet_rifle", glm::vec3(static_cast<float>(i), 0, 0));
    snapshot.Capture(scene, runtime);
    std::vector<const platform::WorldInstance*> storage;
    for (const platform::WorldBatch& batch : snapshot.batches()) storage.push_back(batch.instances.data());

    for (int frame = 0; frame < 3; ++frame) {
        runtime.Frame(kFrame);
        snapshot.Capture(scene, runtime);
    }
    ASSERT_EQ(snapshot.batches().size(), storage.size());
    for (std::size_t i = 0; i < storage.size(); ++i) EXPECT_EQ(snapshot.batches()[i].instances.data(), storage[i]);
    EXPECT_EQ(snapshot.totalInstances(), 20);
}

TEST_F(WorldSnapshotTest, AKeyThatLostItsModelsStaysWithoutInstances) {
    engine::GameObject& bullet = Model("bullet_light", glm::vec3(0.0f));
    Model("player", glm::vec3(0.0f));
    snapshot.Capture(scene, runtime);
    bullet.SetActive(false);
    snapshot.Capture(scene, runtime);
    EXPECT_EQ(snapshot.batches().size(), 2u);
    EXPECT_EQ(snapshot.instanceCount("bullet_light"), 0);
    EXPECT_EQ(snapshot.Dump().find("bullet_light"), std::string::npos);
}

// Pose values of an animator played into a state and stepped to a clip time.
struct PoseCase {
    bool zombie;
    const char* state;
    float clipTime;
    int value;  // 0 … 3 limbs (stride, recoil, lunge, breath), 4 … 5 body (fall, bob)
    float expected;
};

// Names each case in the test list by what it poses, never by its bytes.
void PrintTo(const PoseCase& c, std::ostream* out) {
    *out << (c.zombie ? "zombie " : "soldier ") << c.state << " at " << c.clipTime << " value " << c.value;
}

class CharacterPoseTest : public WorldSnapshotTest, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(CharacterPoseTest, FollowsTheStateAndTheClipTime) {
    const PoseCase& c = GetParam();
    engine::GameObject& object = Model("player", glm::vec3(0.0f));
    auto& animator = object.AddComponent<engine::Animator>(Clips(c.zombie));
    object.GetComponent<engine::Visual>()->SetAnimator(&animator);
    animator.Play(c.state);
    if (c.clipTime > 0.0f) animator.Step(c.clipTime);
    ASSERT_NEAR(animator.clipTime(), std::min(c.clipTime, animator.currentClip()->length), 1e-5f);

    snapshot.Capture(scene, runtime);
    const platform::WorldInstance& instance = snapshot.batches()[0].instances[0];
    const float value = c.value < 4 ? instance.limbs[c.value] : instance.body[c.value - 4];
    EXPECT_NEAR(value, c.expected, 1e-3f) << (c.zombie ? "zombie " : "soldier ") << c.state << " at " << c.clipTime;
}

INSTANTIATE_TEST_SUITE_P(
    WorldSnapshotTest, CharacterPoseTest,
    ::testing::Values(
        // A run of 0.8 s: full stride a quarter in, legs together (and the body highest) half way.
        PoseCase{false, "Run", 0.2f, 0, 1.0f}, PoseCase{false, "Run", 0.4f, 0, 0.0f}, PoseCase{false, "Run", 0.4f, 5, 1.0f},
        PoseCase{false, "Run", 0.6f, 0, -1.0f},
        // The shot at 0.25 s kicks for 0.12 s: nothing before it, half way down 0.06 s after, gone after.
        PoseCase{false, "Attack", 0.2f, 1, 0.0f}, PoseCase{false, "Attack", 0.31f, 1, 0.5f}, PoseCase{false, "Attack", 0.40f, 1, 0.0f},
        // The bite peaks at its 0.7 s event and eases back over the rest of the 1.2 s clip.
        PoseCase{true, "Attack", 0.7f, 2, 1.0f}, PoseCase{true, "Attack", 0.35f, 2, 0.5f}, PoseCase{true, "Attack", 1.15f, 2, 0.028f},
        // Each kind keeps to its own attack: a zombie never kicks, a soldier never lunges.
        PoseCase{true, "Attack", 0.75f, 1, 0.0f}, PoseCase{false, "Attack", 0.25f, 2, 0.0f},
        // Breathing at rest: a 2 s breath in and out.
        PoseCase{false, "Idle", 0.5f, 3, 1.0f}, PoseCase{false, "Idle", 1.5f, 3, -1.0f},
        // The fall is half done half way and stays down once the clip has ended.
        PoseCase{false, "Death", 0.8f, 4, 0.5f}, PoseCase{false, "Death", 1.6f, 4, 1.0f}, PoseCase{false, "Death", 5.0f, 4, 1.0f},
        PoseCase{false, "Death", 5.0f, 0, 0.0f}));

TEST_F(WorldSnapshotTest, AModelWithoutAnimatorIsStill) {
    const platform::PoseValues pose = platform::CharacterPose::Of(nullptr);
    EXPECT_EQ(pose.limbs, glm::vec4(0.0f));
    EXPECT_EQ(pose.body, glm::vec4(0.0f));
}

}  // namespace
