// The 3D view's cost per frame with the whole battle field on screen at 1280×720 under the
// offscreen driver: every pooled zombie alive (the regeneration cap, a base-defence wave and
// the boss), the adjutant and the turret firing, the player, about 40 projectiles with their
// muzzle flashes (a ring of extra guns keeps them coming) and the base's props. Nobody dies, so
// every frame is a steady frame. Each run draws without shadows or with soft shadows at one of
// the four map sizes, and reports frames per second, CPU milliseconds per frame split into the
// snapshot's capture, the draw submission and the wait for the picture (glFinish), the
// milliseconds of the shadow and main passes (timed apart in a separate loop), draw calls and
// heap allocations per frame. The game's own frame runs outside the timing.
//
// Run with LP_NUM_THREADS=2 for a two-core phone-like budget; without it llvmpipe uses every core.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include <glad/gl.h>

#include "AllocationCounter.h"
#include "battle/PlayerController.h"
#include "battle/SoldierController.h"
#include "battle/Spawner.h"
#include "battle/TurretController.h"
#include "battle/WeaponController.h"
#include "core/GameContent.h"
#include "core/GameStores.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "platform/Viewport.h"
#include "platform/Window.h"
#include "platform/WorldRenderer.h"
#include "platform/WorldSnapshot.h"
#include "scenes/MainScene.h"
#include "settings/SaveMode.h"
#include "stages/StageManager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kExtraGuns = 8;
constexpr int kFramesBetweenVolleys = 40;
constexpr int kEntryFrames = 70;     // the entry's two half-second waits
constexpr int kWarmUpFrames = 600;   // until the zombies have closed in and the shots fly
constexpr int kPassTimingFrames = 30;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

platform::WindowSettings HiddenWindow() {
    platform::WindowSettings settings;
    settings.hidden = true;
    settings.vsync = false;
    settings.width = kWidth;
    settings.height = kHeight;
    return settings;
}

class FullField {
public:
    FullField() {
        dataDir_ = std::filesystem::temp_directory_path() / "outpost-render-bench";
        std::filesystem::remove_all(dataDir_);
        GameStores::Open(dataDir_);
        GameContent::SetDirectory(OUTPOST_CONTENT_DIR);
        runtime.RegisterScene(MainScene::kName, [](engine::Scene& scene) { MainScene::Build(scene); });
        runtime.LoadSceneNow(MainScene::kName);

        StageManager::instance().GoToWar();
        for (int i = 0; i < kEntryFrames; ++i) runtime.Frame(kFrame);
        SaveMode::instance().TimeCountStop();
        PlayerController& player = PlayerController::instance();
        player.weapon->damage = 0.0;
        player.maxHp = 1e300;
        player.currentHp = 1e300;
        player.soldier->gameObject().SetActive(true);
        player.soldier->Initialize();
        player.soldier->weapon->damage = 0.0;
        player.turret->gameObject().SetActive(true);
        player.turret->weapon->damage = 0.0;

        // The boss first, then the regeneration cap, then a wave takes what is left of the pool.
        Spawner& spawner = Spawner::instance();
        spawner.BaseDefBossSpawn();
        while (spawner.regenStage < Spawner::kMaxRegenStage) spawner.RegenStageNext();
        for (int i = 0; i < 30; ++i) runtime.Frame(kFrame);
        spawner.BaseDefSpawn();

        engine::Scene& scene = engine::Scene::Current();
        engine::GameObject& ring = scene.CreateObject("BenchGuns");
        ring.transform().SetPosition(glm::vec3(-3.0f, 1.0f, 0.0f));
        for (int i = 0; i < kExtraGuns; ++i) {
            engine::GameObject& gunObject = scene.CreateObject("BenchGun", &ring);
            const float angle = static_cast<float>(i) * 6.2831853f / kExtraGuns;
            gunObject.transform().SetLocalRotation(glm::angleAxis(angle, glm::vec3(0.0f, 1.0f, 0.0f)));
            auto& gun = gunObject.AddComponent<WeaponController>();
            gun.user = Users::터렛;
            gun.BulletTemplates = player.weapon->BulletTemplates;
            gun.effectNumber = player.weapon->effectNumber;
            gun.FirePoint = &gunObject;
            guns_.push_back(&gun);
        }
        for (int i = 0; i < kWarmUpFrames; ++i) Step();
    }
    ~FullField() {
        GameStores::Close();
        std::filesystem::remove_all(dataDir_);
    }

    void Step() {
        if (frame_++ % kFramesBetweenVolleys == 0) {
            for (WeaponController* gun : guns_) gun->Shoot();
        }
        runtime.Frame(kFrame);
    }

    engine::Runtime runtime;

private:
    std::filesystem::path dataDir_;
    std::vector<WeaponController*> guns_;
    long frame_ = 0;
};

// Argument 0: no shadows; 1 … 4: soft shadows into a map of 512, 1024, 2048 or 4096 texels.
void BM_RenderBattleField(benchmark::State& state) {
    platform::Window window(HiddenWindow());
    FullField field;
    platform::WorldRenderer renderer(window);
    platform::WorldSnapshot snapshot;
    const platform::Viewport viewport = platform::Viewport::Fit(kWidth, kHeight, kWidth, kHeight);
    engine::Light& light = *engine::Light::main();
    const auto setting = state.range(0);
    light.SetShadows(setting == 0 ? engine::LightShadows::None : engine::LightShadows::Soft);
    if (setting > 0) light.SetShadowResolution(static_cast<engine::ShadowResolution>(setting - 1));
    engine::Scene& scene = engine::Scene::Current();

    const auto frame = [&](Clock::duration& capture, Clock::duration& submit, Clock::duration& finish) {
        const Clock::time_point a = Clock::now();
        snapshot.Capture(scene, field.runtime);
        const Clock::time_point b = Clock::now();
        renderer.Draw(snapshot, viewport);
        const Clock::time_point c = Clock::now();
        glFinish();
        const Clock::time_point d = Clock::now();
        capture += b - a;
        submit += c - b;
        finish += d - c;
    };
    Clock::duration capture{}, submit{}, finish{};
    for (int i = 0; i < 5; ++i) frame(capture, submit, finish);  // buffers grown, programs warm
    capture = submit = finish = Clock::duration{};

    long frames = 0;
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        field.Step();
        state.ResumeTiming();
        const long before = AllocationCount();
        frame(capture, submit, finish);
        allocations += AllocationCount() - before;
        ++frames;
    }
    const platform::WorldDrawStats& stats = renderer.stats();
    const int drawCalls = stats.drawCalls;
    const int instances = stats.instances;
    const int zombies = stats.InstancesOf("zombie_worker") + stats.InstancesOf("zombie_soldier") +
                        stats.InstancesOf("zombie_patient");

    // The passes timed apart: the renderer waits for each before starting the next.
    renderer.SetPassTiming(true);
    double shadowMs = 0.0;
    double mainMs = 0.0;
    for (int i = 0; i < kPassTimingFrames; ++i) {
        field.Step();
        snapshot.Capture(scene, field.runtime);
        renderer.Draw(snapshot, viewport);
        shadowMs += renderer.stats().shadowPassMs;
        mainMs += renderer.stats().mainPassMs;
    }
    renderer.SetPassTiming(false);

    const double n = static_cast<double>(frames);
    const double captureMs = Milliseconds(capture) / n;
    const double submitMs = Milliseconds(submit) / n;
    const double finishMs = Milliseconds(finish) / n;
    const double totalMs = captureMs + submitMs + finishMs;
    state.counters["fps"] = 1000.0 / totalMs;
    state.counters["frame_ms"] = totalMs;
    state.counters["capture_ms"] = captureMs;
    state.counters["submit_ms"] = submitMs;
    state.counters["finish_ms"] = finishMs;
    state.counters["shadow_pass_ms"] = shadowMs / kPassTimingFrames;
    state.counters["main_pass_ms"] = mainMs / kPassTimingFrames;
    state.counters["draw_calls"] = drawCalls;
    state.counters["instances"] = instances;
    state.counters["zombies"] = zombies;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
}
BENCHMARK(BM_RenderBattleField)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
