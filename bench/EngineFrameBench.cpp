// The engine's cost per frame with a busy scene: behaviours running routine loops and
// repeating calls, bodies flying through colliders (swept contacts, each hit destroying the
// shot and firing a new one from a template), and animators firing clip events with root
// motion. Reports the time of one frame and the heap allocations per steady-state frame.

#include <benchmark/benchmark.h>

#include <memory>

#include "AllocationCounter.h"
#include "engine/AnimatorController.h"
#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/PhysicsWorld.h"
#include "engine/Rigidbody.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/SphereCollider.h"

namespace {
long g_hits = 0;
}  // namespace

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTickers = 200;
constexpr int kShots = 40;
constexpr int kTargets = 20;
constexpr int kWalkers = 20;
constexpr int kShotLayer = 8;  // shots pass through each other

class Ticker : public engine::Behaviour {
public:
    int ticks = 0;
    void Start() override {
        StartRoutine(Loop());
        InvokeRepeating("pulse", [this] { ++ticks; }, 0.05f, 0.25f);
    }
    engine::Routine Loop() {
        for (;;) {
            co_await engine::Wait(0.1f);
            ++ticks;
            if (ticks % 7 == 0) StartRoutine(Blink());
        }
    }
    engine::Routine Blink() {
        co_await engine::Wait(0.3f);
        ++ticks;
    }
};

// A shot flies along z; on its first contact it is destroyed and a new one is fired.
class Shot : public engine::Cloneable<Shot, engine::Behaviour> {
public:
    const engine::GameObject* shotTemplate = nullptr;
    void Start() override { scene().Destroy(gameObject(), 3.0f); }
    void OnContact(const engine::Contact&) override {
        if (gameObject().destroyPending()) return;
        ++g_hits;
        scene().Destroy(gameObject());
        Fire(scene(), *shotTemplate, gameObject().transform().position().x);
    }
    static void Fire(engine::Scene& scene, const engine::GameObject& original, float x, float z = -10.0f) {
        engine::GameObject& shot =
            scene.Instantiate(original, glm::vec3(x, 0.0f, z), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        shot.GetComponent<engine::Rigidbody>()->velocity = glm::vec3(0.0f, 0.0f, 15.0f);
        shot.SetActive(true);  // the template waits hidden
    }
};

class Walker : public engine::Behaviour {
public:
    int steps = 0;
    void OnAnimationEvent(std::string_view) override { ++steps; }
};

struct BusyScene {
    engine::Runtime runtime;
    engine::Scene* scene = &runtime.CreateScene("bench");

    BusyScene() {
        for (int i = 0; i < kTickers; ++i) scene->CreateObject("ticker").AddComponent<Ticker>();

        engine::GameObject& shotTemplate = scene->CreateObject("shot");
        shotTemplate.SetLayer(kShotLayer);
        scene->physics().SetLayerCollision(kShotLayer, kShotLayer, false);
        shotTemplate.AddComponent<engine::Rigidbody>();
        shotTemplate.AddComponent<engine::SphereCollider>().radius = 0.05f;
        shotTemplate.AddComponent<Shot>().shotTemplate = &shotTemplate;
        shotTemplate.SetActive(false);

        for (int i = 0; i < kTargets; ++i) {
            engine::GameObject& target = scene->CreateObject("zombie");
            target.transform().SetPosition(glm::vec3(static_cast<float>(i % kTargets) * 0.5f, 0.0f, 5.0f));
            target.AddComponent<engine::SphereCollider>().radius = 0.3f;
        }

        engine::AnimatorControllerDefinition definition("walker");
        definition.AddFloat("RunSpeed", 1.0f);
        engine::AnimationClip run{"run", 0.8f, true, 2.0f, {{0.2f, "FootstepSound"}, {0.6f, "FootstepSound"}}};
        definition.AddState("Run", run, 1.0f, "RunSpeed");
        auto controller = std::make_shared<const engine::AnimatorController>(std::move(definition));
        for (int i = 0; i < kWalkers; ++i) {
            engine::GameObject& walker = scene->CreateObject("walker");
            walker.AddComponent<engine::Animator>(controller);
            walker.AddComponent<Walker>();
        }

        scene->Begin();
        // Two shots per lane, half a flight apart.
        for (int i = 0; i < kShots; ++i) {
            Shot::Fire(*scene, shotTemplate, static_cast<float>(i % kTargets) * 0.5f, i < kTargets ? -10.0f : -17.5f);
        }
        // Warm up: pools, slot tables and queues grow to their steady size.
        for (int i = 0; i < 600; ++i) runtime.Frame(kFrame);
    }
};

void BM_BusyFrame(benchmark::State& state) {
    BusyScene busy;
    long allocations = 0;
    long frames = 0;
    const long hitsBefore = g_hits;
    for (auto _ : state) {
        const long before = AllocationCount();
        busy.runtime.Frame(kFrame);
        allocations += AllocationCount() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["objects"] = busy.scene->objectCount();
    state.counters["hits_per_frame"] = static_cast<double>(g_hits - hitsBefore) / static_cast<double>(frames);
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
