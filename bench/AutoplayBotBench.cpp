// The autoplay bot's own cost in a steady normal battle: the main scene from the game's content
// on a fresh store, the bot entering the first stage and fighting, running from the zombies
// that come close and standing to fire otherwise. Only the bot's two calls around each frame
// are timed and counted: the heap allocations they make per frame, and how often his thumb
// went down on the stick.

#include <filesystem>

#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "app/AutoplayBot.h"
#include "core/GameContent.h"
#include "core/GameStores.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "scenes/MainScene.h"
#include "ui/GameSystem.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Frames before the battle is measured: the base, the entry and the field filling up.
constexpr int kWarmUpFrames = 600;
// Three minutes of battle, well inside the five after which he goes home.
constexpr int kMeasuredFrames = 10800;
constexpr double kFramesPerMinute = 3600.0;  // at 60 frames a second

void BM_AutoplayBotBattleFrame(benchmark::State& state) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "outpost-bot-bench";
    std::filesystem::remove_all(data);
    GameStores::Open(data);
    GameContent::SetDirectory(OUTPOST_CONTENT_DIR);
    {
        engine::Runtime runtime;
        runtime.RegisterScene(MainScene::kName, [](engine::Scene& scene) { MainScene::Build(scene); });
        runtime.LoadSceneNow(MainScene::kName);
        // He stays on the stage with his earnings untouched: every measured frame is a battle frame.
        AutoplayBot bot(runtime, AutoplayBot::Habits{false, false, false});
        auto frame = [&] {
            bot.BeforeFrame();
            runtime.Frame(kFrame);
            bot.AfterFrame();
        };
        for (int i = 0; i < kWarmUpFrames; ++i) frame();

        long allocations = 0;
        long frames = 0;
        long thumbDowns = 0;
        bool touching = false;
        for (auto _ : state) {
            long before = AllocationCount();
            bot.BeforeFrame();
            allocations += AllocationCount() - before;
            const bool nowTouching = runtime.input().touchCount() > 0;
            if (nowTouching && !touching) ++thumbDowns;
            touching = nowTouching;
            state.PauseTiming();
            runtime.Frame(kFrame);
            state.ResumeTiming();
            before = AllocationCount();
            bot.AfterFrame();
            allocations += AllocationCount() - before;
            ++frames;
        }
        state.counters["bot_allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
        state.counters["thumb_downs_per_minute"] =
            static_cast<double>(thumbDowns) * kFramesPerMinute / static_cast<double>(frames);
        state.counters["in_battle"] = GameSystem::instance().pause ? 0.0 : 1.0;
    }
    GameStores::Close();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_AutoplayBotBattleFrame)->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
