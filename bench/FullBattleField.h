#pragma once
// A battle field kept full for the benches: the main scene built from the game's content, the
// player in a normal battle at the highest regeneration level with a boss, the adjutant and the
// turret firing, and about 40 projectiles in flight (a ring of extra guns keeps the count up
// with shots that fly off into the empty field). Nobody deals damage and the player's health is
// out of reach, so the field stays full and every frame is a steady-state frame; with a kill
// damage the player's side kills instead, and the pool sends every dead zombie back.

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include "engine/Runtime.h"

class WeaponController;

class FullBattleField {
public:
    struct Options {
        std::string folder;          // the stores' temporary folder, under the system's temp (or absolute)
        bool wholePool = false;      // a base-defence wave also takes what is left of the pool
        glm::vec3 gunRing{0.0f};     // where the extra guns stand
        int warmUpFrames = 900;      // until the zombies have closed in and the shots fly
        double killDamage = 0.0;     // what a shot of the player's side deals: 0 lets everyone live
    };

    static constexpr float kFrame = 1.0f / 60.0f;

    explicit FullBattleField(const Options& options);
    ~FullBattleField();
    FullBattleField(const FullBattleField&) = delete;
    FullBattleField& operator=(const FullBattleField&) = delete;

    // One frame of the battle, with a volley of the extra guns every so often.
    void Step();
    // One frame for each iteration of the benchmark's loop; answers the heap allocations per frame.
    double StepEachIteration(benchmark::State& state);
    // Projectiles in flight now.
    int projectiles() const;

    engine::Runtime runtime;

private:
    std::filesystem::path dataDir_;
    std::vector<WeaponController*> guns_;
    long frame_ = 0;
};
