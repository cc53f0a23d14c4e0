// The battle's logic cost per frame with a full field: 15 zombies chasing and hitting the
// player, a boss, the adjutant and the turret firing, and about 40 projectiles in flight (a
// ring of extra guns keeps the count up with shots that fly off into the empty field).
//
// BM_FullBattleFrame: the player's side deals no damage and his health is out of reach, so the
// field stays full and every frame is a steady-state frame. Reports the time of one frame and
// the heap allocations per frame.
//
// BM_KillFrames: the player's side kills with every hit, so zombies die, pay their rewards and
// experience (which saves the progress store, as the game does at every kill), and come back from
// the pool. The stores live on a disk-backed folder, so a save costs what it costs on a phone's
// flash rather than in memory. Reports the median, 99th percentile and worst frame time of the
// frames with a kill and of those without, and the allocations per frame of each kind (malloc
// counted, on the game thread; the store writer's own allocations are reported apart).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "FullBattleField.h"
#include "battle/Spawner.h"
#include "core/GameStores.h"
#include "core/StoreKeys.h"

namespace {

// A folder on the machine's disk: /tmp may be a memory file system.
constexpr const char* kDiskFolder = "/var/tmp/outpost-kill-bench";
// damage of every shot of the player's side in the kill scenario: enough for any zombie or boss
constexpr double kKillDamage = 1e12;
// frames before the kill scenario is measured: a minute of game time, in which the lists that
// follow the kills (the health bars, the floating numbers, the store's batches) reach their size;
// the shots in flight take the clones the guns made ready when they woke
constexpr int kKillWarmUpFrames = 3'600;
// frames measured in the kill scenario: 500 seconds of game time, about 1,600 kills
constexpr int kKillScenarioFrames = 30'000;

FullBattleField::Options Field() {
    FullBattleField::Options options;
    options.folder = "outpost-battle-bench";
    options.gunRing = glm::vec3(0.0f, 1.0f, 30.0f);  // out of the way: their shots fly off the field
    options.warmUpFrames = 900;
    return options;
}

void BM_FullBattleFrame(benchmark::State& state) {
    FullBattleField field(Field());
    const double allocationsPerFrame = field.StepEachIteration(state);
    Spawner& spawner = Spawner::instance();
    state.counters["allocs_per_frame"] = allocationsPerFrame;
    state.counters["living_enemies"] = static_cast<double>(spawner.UsingEnemyList.size());
    state.counters["projectiles"] = field.projectiles();
}
BENCHMARK(BM_FullBattleFrame)->Unit(benchmark::kMicrosecond);

// Frame times of one kind of frame, in microseconds.
struct FrameTimes {
    std::vector<double> us;
    long allocations = 0;

    double Percentile(double fraction) {
        if (us.empty()) return 0.0;
        const auto index = static_cast<std::size_t>(fraction * static_cast<double>(us.size() - 1));
        std::nth_element(us.begin(), us.begin() + static_cast<std::ptrdiff_t>(index), us.end());
        return us[index];
    }
    void Report(benchmark::State& state, const char* kind) {
        const double frames = static_cast<double>(us.size());
        state.counters[std::string(kind) + "_frames"] = frames;
        state.counters[std::string(kind) + "_allocs_per_frame"] = frames > 0 ? static_cast<double>(allocations) / frames : 0.0;
        state.counters[std::string(kind) + "_p50_us"] = Percentile(0.50);
        state.counters[std::string(kind) + "_p99_us"] = Percentile(0.99);
        state.counters[std::string(kind) + "_max_us"] = us.empty() ? 0.0 : *std::max_element(us.begin(), us.end());
    }
};

void BM_KillFrames(benchmark::State& state) {
    FullBattleField::Options options = Field();
    options.folder = kDiskFolder;
    options.killDamage = kKillDamage;
    options.warmUpFrames = kKillWarmUpFrames;
    FullBattleField field(options);
    // The game's frames hand their saves over at their end.
    field.runtime.SetFrameHooks({GameStores::BeginFrame, GameStores::EndFrame});
    const KeyValueStore& progress = GameStores::progress();
    FrameTimes kill;
    FrameTimes quiet;
    kill.us.reserve(kKillScenarioFrames);
    quiet.us.reserve(kKillScenarioFrames);
    const long othersBefore = AllocationCountAllThreads() - AllocationCount();
    const std::int32_t levelBefore = progress.GetInt(StoreKey::Level);
    for (auto _ : state) {
        const std::int32_t killsBefore = progress.GetInt(StoreKey::ZombieCount) + progress.GetInt(StoreKey::BossCount);
        const long allocationsBefore = AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        field.Step();
        const auto end = std::chrono::steady_clock::now();
        const long allocations = AllocationCount() - allocationsBefore;
        const bool killed = progress.GetInt(StoreKey::ZombieCount) + progress.GetInt(StoreKey::BossCount) != killsBefore;
        FrameTimes& times = killed ? kill : quiet;
        times.us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        times.allocations += allocations;
    }
    GameStores::Flush();
    const long others = AllocationCountAllThreads() - AllocationCount() - othersBefore;
    state.counters["level_ups"] = progress.GetInt(StoreKey::Level) - levelBefore;
    state.counters["writer_allocs_per_kill"] =
        kill.us.empty() ? 0.0 : static_cast<double>(others) / static_cast<double>(kill.us.size());
    kill.Report(state, "kill");
    quiet.Report(state, "battle");
}
BENCHMARK(BM_KillFrames)->Iterations(kKillScenarioFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
