#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/Image.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Tween.h"

// What the scene guarantees when objects leave it: a destroyed template takes its waiting
// clones along, a destroyed manager is never handed out again, a clone put back for reuse
// carries none of its old fades into its next life.

namespace {

using engine::GameObject;

constexpr float kFrame = 1.0f / 60.0f;
const glm::quat kNoRotation{1, 0, 0, 0};

// Counts the destructions of its kind of object.
class Piece : public engine::Cloneable<Piece, engine::Behaviour> {
public:
    int* destroyed = nullptr;
    void OnDestroy() override {
        if (destroyed != nullptr) ++*destroyed;
    }
};

class Board : public engine::Behaviour {
public:
    static Board& instance() { return engine::Scene::Current().Instance<Board>(); }
};

class SceneLifetimeTest : public ::testing::Test {
protected:
    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("lifetime");

    void Run(int frames) {
        for (int i = 0; i < frames; ++i) runtime.Frame(kFrame);
    }
};

TEST_F(SceneLifetimeTest, DestroyingATemplateDestroysTheClonesWaitingForReuse) {
    int destroyed = 0;
    GameObject& original = scene.CreateObject("coin");
    original.AddComponent<Piece>().destroyed = &destroyed;
    scene.CreateObject("sparkle", &original);
    original.SetActive(false);
    scene.Begin();

    GameObject& waiting = scene.Instantiate(original, glm::vec3(0), kNoRotation);
    GameObject& live = scene.Instantiate(original, glm::vec3(0), kNoRotation);
    waiting.SetActive(true);
    live.SetActive(true);
    scene.Destroy(waiting);
    Run(1);
    ASSERT_EQ(scene.objectCount(), 6);  // the template and two clones of two objects each, one waiting

    scene.Destroy(original);
    Run(1);
    // The template and its waiting clone are gone; the live clone stays, and no longer recycles.
    EXPECT_EQ(scene.objectCount(), 2);
    scene.Destroy(live);
    Run(1);
    EXPECT_EQ(scene.objectCount(), 0);
    EXPECT_EQ(destroyed, 2);  // the waiting clone and the live one; never the template, which never woke
}

TEST_F(SceneLifetimeTest, ADestroyedManagerIsReplacedByAFreshOne) {
    GameObject& holder = scene.CreateObject("board");
    Board& first = holder.AddComponent<Board>();
    scene.Begin();
    ASSERT_EQ(&Board::instance(), &first);

    scene.Destroy(holder);
    Run(1);
    ASSERT_EQ(scene.FindComponent<Board>(), nullptr);
    Board& second = Board::instance();
    EXPECT_EQ(scene.FindComponent<Board>(), &second);
    EXPECT_NE(second.gameObject().name(), "board");
}

TEST_F(SceneLifetimeTest, AClonePutBackForReuseKeepsNoneOfItsFades) {
    const glm::vec4 white{1, 1, 1, 1};
    const glm::vec4 clear{1, 1, 1, 0};
    GameObject& original = scene.CreateObject("popup");
    GameObject& icon = scene.CreateObject("icon", &original);
    icon.AddComponent<engine::Image>().SetColor(white);
    original.SetActive(false);
    scene.Begin();

    GameObject& clone = scene.Instantiate(original, glm::vec3(0), kNoRotation);
    clone.SetActive(true);
    auto* image = clone.transform().GetChild(0)->gameObject().GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    int completions = 0;
    scene.tweens().ColorFade(*image, clear, 1.0f, [&] { ++completions; });
    Run(15);
    scene.Destroy(clone);
    Run(1);

    GameObject& reused = scene.Instantiate(original, glm::vec3(0), kNoRotation);
    ASSERT_EQ(&reused, &clone);
    reused.SetActive(true);
    Run(90);  // well past the old fade's end
    EXPECT_EQ(image->color(), white);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(scene.tweens().activeCount(), 0);
}

}  // namespace
