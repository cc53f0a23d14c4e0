#pragma once
// Plays normal battles the way a person would, for the headless runner: from the base it
// enters a battle at the selected stage; in battle it keeps away from zombies that come too
// close and stands still to fire otherwise, calls the boss when the field is under control and
// leaves boss mode after a kill or when the fight goes badly; after a death it reads the
// defeat summary and goes back to the base. It only presses what a player could press (the
// joystick and the battle's buttons) and counts what it saw die.

#include <cstdint>
#include <vector>

#include "scenes/BattleContent.h"

namespace engine {
class Runtime;
}
class EnemyController;

class AutoplayBot {
public:
    AutoplayBot(engine::Runtime& runtime, NewPlayerStatistics statistics);

    // Before each frame: reads the field and sets the controls.
    void BeforeFrame();
    // After each frame: counts the enemies that died in it.
    void AfterFrame();

    std::int64_t kills() const { return kills_; }
    std::int64_t bossKills() const { return bossKills_; }
    std::int64_t deaths() const { return deaths_; }

private:
    enum class Phase { Base, Battle, Defeated };

    void Steer();
    void UseBossButton();

    engine::Runtime* runtime_;
    NewPlayerStatistics statistics_;
    Phase phase_ = Phase::Base;
    double phaseStart_ = 0.0;
    double bossModeStart_ = 0.0;
    double nextBossCall_ = 0.0;
    bool fleeing_ = false;
    std::vector<bool> wasDead_;
    std::int64_t kills_ = 0;
    std::int64_t bossKills_ = 0;
    std::int64_t deaths_ = 0;
    std::int64_t bossKillsAtBossStart_ = 0;
};
