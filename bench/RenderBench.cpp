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

#include <glad/gl.h>

#include "AllocationCounter.h"
#include "BenchWindow.h"
#include "FullBattleField.h"
#include "engine/Light.h"
#include "engine/Scene.h"
#include "platform/Viewport.h"
#include "platform/Window.h"
#include "platform/WorldRenderer.h"
#include "platform/WorldSnapshot.h"

namespace {

using bench::Clock;
using bench::HiddenWindow;
using bench::kHeight;
using bench::kWidth;
using bench::Milliseconds;
constexpr int kPassTimingFrames = 30;


FullBattleField::Options Field() {
    FullBattleField::Options options;
    options.folder = "outpost-render-bench";
    options.wholePool = true;
    options.gunRing = glm::vec3(-3.0f, 1.0f, 0.0f);  // on screen, so their shots and flashes are drawn
    options.warmUpFrames = 600;
    return options;
}

// Argument 0: no shadows; 1 … 4: soft shadows into a map of 512, 1024, 2048 or 4096 texels.
void BM_RenderBattleField(benchmark::State& state) {
    platform::Window window(HiddenWindow());
    FullBattleField field(Field());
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
