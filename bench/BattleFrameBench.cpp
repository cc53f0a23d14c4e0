// The battle's logic cost per frame with a full field: 15 zombies chasing and hitting the
// player, a boss, the adjutant and the turret firing, and about 40 projectiles in flight (a
// ring of extra guns keeps the count up with shots that fly off into the empty field). The
// player's weapon deals no damage and his health is out of reach, so the field stays full and
// every frame is a steady-state frame. Reports the time of one frame and the heap allocations
// per frame.

#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "FullBattleField.h"
#include "battle/Spawner.h"

namespace {

FullBattleField::Options Field() {
    FullBattleField::Options options;
    options.folder = "outpost-battle-bench";
    options.gunRing = glm::vec3(0.0f, 1.0f, 30.0f);  // out of the way: their shots fly off the field
    options.warmUpFrames = 900;
    return options;
}

void BM_FullBattleFrame(benchmark::State& state) {
    FullBattleField field(Field());
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        const long before = AllocationCount();
        field.Step();
        allocations += AllocationCount() - before;
        ++frames;
    }
    Spawner& spawner = Spawner::instance();
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["living_enemies"] = static_cast<double>(spawner.UsingEnemyList.size());
    state.counters["projectiles"] = field.projectiles();
}
BENCHMARK(BM_FullBattleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
