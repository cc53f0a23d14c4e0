// How the battle's logic cost per frame grows with the crowd: the full battle field (the boss,
// the adjutant and the turret firing, about 40 projectiles in flight) with 15, 24 (the game's
// own pool), 50, 200 and 1,000 living zombies chasing the player. The spawner's pool is grown
// for the larger crowds and the regeneration cap raised to match, so the spawner fills the
// field by its own rule. Nobody deals damage, so every measured frame is a steady-state frame.
// Reports the time of one frame, the heap allocations per frame and the pairs of colliders
// the physics compared in the last step.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "FullBattleField.h"
#include "battle/EnemyController.h"
#include "battle/Spawner.h"
#include "engine/GameObject.h"
#include "engine/PhysicsWorld.h"
#include "engine/Scene.h"

namespace {

// Frames for the zombies placed last to close in on the player.
constexpr int kSettleFrames = 900;

// The pool holds the boss besides the zombies, and the regeneration cap counts it too.
void GrowCrowd(FullBattleField& field, int zombies) {
    Spawner& spawner = Spawner::instance();
    engine::Scene& scene = engine::Scene::Current();
    const int wanted = zombies + 1;
    const auto free = static_cast<std::size_t>(wanted) - spawner.UsingEnemyList.size();
    // Enemies beyond the crowd stay pooled out of the spawner's reach.
    if (spawner.ReadyEnemyList.size() > free) spawner.ReadyEnemyList.resize(free);
    const engine::Transform& pool = spawner.transform();
    const engine::Transform& shape = spawner.zombie->transform();
    while (spawner.ReadyEnemyList.size() < free) {
        engine::GameObject& clone = scene.Instantiate(*spawner.zombie, pool.TransformPoint(shape.localPosition()),
                                                      pool.rotation() * shape.localRotation(),
                                                      &spawner.gameObject());
        clone.SetActive(false);
        auto* enemy = clone.GetComponent<EnemyController>();
        spawner.EnemyList.push_back(enemy);
        spawner.ReadyEnemyList.push_back(enemy);
    }
    spawner.regenStage = std::max(spawner.regenStage, (wanted + Spawner::kZombiesPerRegenLevel - 1) /
                                                          Spawner::kZombiesPerRegenLevel);
    // The spawner places one zombie a frame.
    for (int i = 0; i < wanted + kSettleFrames; ++i) field.Step();
}

void BM_ZombieCrowdFrame(benchmark::State& state) {
    FullBattleField::Options options;
    options.folder = "outpost-zombie-scaling-bench";
    options.gunRing = glm::vec3(0.0f, 1.0f, 30.0f);  // out of the way: their shots fly off the field
    options.warmUpFrames = 0;
    FullBattleField field(options);
    GrowCrowd(field, static_cast<int>(state.range(0)));

    const double allocationsPerFrame = field.StepEachIteration(state);
    const auto living = static_cast<double>(Spawner::instance().UsingEnemyList.size());
    state.counters["allocs_per_frame"] = allocationsPerFrame;
    state.counters["living_enemies"] = living;
    state.counters["projectiles"] = field.projectiles();
    state.counters["pair_tests_per_step"] = static_cast<double>(engine::Scene::Current().physics().lastStepPairTests());
}
BENCHMARK(BM_ZombieCrowdFrame)->Arg(15)->Arg(24)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
