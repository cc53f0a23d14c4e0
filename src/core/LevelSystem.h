#pragma once
// The player's level and experience. Kills in normal battles add experience; the total is
// stored at once. The level follows from the experience table, which arrives with the growth
// screens; until then the level is the stored one and experience only accumulates.

#include <cstdint>

#include "engine/Behaviour.h"

class LevelSystem : public engine::Behaviour {
public:
    // The highest level; experience freezes there.
    static constexpr std::int32_t kMaxLevel = 220;

    static LevelSystem& instance();

    float exp_Percent = 0.0f;
    std::int32_t level = 1;
    double exp = 0.0;

    void Awake() override;

    // A normal-battle kill worth `Exp` experience.
    void OnEnemyKilled(double Exp);
    // Stores the experience (level-ups come with the experience table).
    void UpdateXP();
};
