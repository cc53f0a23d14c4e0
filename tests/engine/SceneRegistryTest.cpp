/*
 * Checks the lists a scene's registry keeps of models, sounds and canvases: a component enters
 * when it is added and leaves when its object is destroyed, and a cloned template brings entries
 * of its own. The tests compare addresses, so an entry that belongs to another object fails even
 * when its contents match.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/AudioSource.h"
#include "engine/Canvas.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Visual.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(SceneRegistryTest, ListsModelsSoundsAndCanvasesInCreationOrderUntilTheirObjectGoes) {
    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("test");
    engine::GameObject& first = scene.CreateObject("first");
    engine::GameObject& second = scene.CreateObject("second");
    // The object created last gets its component first, so the list must read crate, rock; a list
    // sorted by object would read rock, crate.
    auto& a = second.AddComponent<engine::Visual>("crate", glm::vec4(1.0f));
    auto& b = first.AddComponent<engine::Visual>("rock", glm::vec4(0.5f));
    auto& source = first.AddComponent<engine::AudioSource>();
    auto& canvas = second.AddComponent<engine::Canvas>();
    scene.Begin();

    ASSERT_EQ(scene.registry().visuals().size(), 2u);
    EXPECT_EQ(scene.registry().visuals()[0], &a);  // the order components were added in
    EXPECT_EQ(scene.registry().visuals()[1], &b);
    EXPECT_EQ(scene.registry().audioSources().front(), &source);
    EXPECT_EQ(scene.registry().canvases().front(), &canvas);

    scene.Destroy(second);
    // Destroy takes effect at the end of a frame, so one has to run before the lists shrink.
    runtime.Frame(kFrame);
    ASSERT_EQ(scene.registry().visuals().size(), 1u);
    EXPECT_EQ(scene.registry().visuals()[0], &b);
    EXPECT_TRUE(scene.registry().canvases().empty());
    EXPECT_EQ(scene.registry().audioSources().size(), 1u);
}

TEST(SceneRegistryTest, AClonedModelIsListedAndPosedByTheClonesAnimator) {
    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("test");
    engine::AnimatorControllerDefinition definition("zombie");
    definition.AddState("Idle", engine::AnimationClip{});
    definition.defaultState = "Idle";
    auto controller = std::make_shared<const engine::AnimatorController>(std::move(definition));
    engine::GameObject& original = scene.CreateObject("zombie");
    original.SetActive(false);
    auto& animator = original.AddComponent<engine::Animator>(controller);
    engine::GameObject& costume = scene.CreateObject("costume", &original);
    // The link runs from a child up to its parent's animator, so the clone below has to swap it
    // for its own.
    costume.AddComponent<engine::Visual>("zombie_worker", glm::vec4(1.0f)).SetAnimator(&animator);
    scene.Begin();

    engine::GameObject& clone = scene.Instantiate(original);
    // Two entries, template first: a model is listed even while its object is inactive.
    ASSERT_EQ(scene.registry().visuals().size(), 2u);
    const engine::Visual* cloned = scene.registry().visuals()[1];
    EXPECT_EQ(cloned->key(), "zombie_worker");
    EXPECT_EQ(&cloned->gameObject().transform().parent()->gameObject(), &clone);
    EXPECT_EQ(cloned->animator(), clone.GetComponent<engine::Animator>());
}

}  // namespace
