#pragma once
// Plays the game the way a person would, for the headless runner. At the base it spends what it
// earned (AutoplaySpender) and picks the stage: the next one after beating a boss, the previous
// one after falling twice in a row, staying while the next one's zombies are too tough. In
// battle he sets the regeneration level his damage can handle, keeps away from zombies that
// come too close and stands still to fire otherwise, calls the boss when the field is under control, leaves boss
// mode after a kill or when the fight goes badly, and goes home to spend every few minutes or
// after a boss kill; after a death it reads the defeat summary and goes back to the base. It only
// presses what a player could press and counts what it saw die.

#include <cstdint>
#include <vector>

#include "app/AutoplaySpender.h"

namespace engine {
class Runtime;
}
class EnemyController;

// What the player does besides fighting; a test can keep him on one stage with his earnings
// untouched.
struct AutoplayHabits {
    bool spends = true;         // spends at the base
    bool changesStages = true;  // next stage after a boss kill, back one after falling twice
};

class AutoplayBot {
public:
    using Habits = AutoplayHabits;

    explicit AutoplayBot(engine::Runtime& runtime, Habits habits = Habits());

    // Before each frame: reads the field and sets the controls.
    void BeforeFrame();
    // After each frame: counts the enemies that died in it.
    void AfterFrame();

    std::int64_t kills() const { return kills_; }
    std::int64_t bossKills() const { return bossKills_; }
    std::int64_t deaths() const { return deaths_; }

private:
    enum class Phase { Base, Battle, Defeated };

    void AtBase();
    // Shots of his damage a zombie of the selected stage takes.
    double ShotsPerZombie() const;
    // The regeneration level his damage can handle: the more shots a zombie takes, the fewer.
    void ChooseRegenStage();
    void Steer();
    void UseBossButton();
    void GoHome();

    engine::Runtime* runtime_;
    Habits habits_;
    Phase phase_ = Phase::Base;
    double phaseStart_ = 0.0;
    double bossModeStart_ = 0.0;
    double nextBossCall_ = 0.0;
    bool fleeing_ = false;
    bool baseVisited_ = false;   // this visit's spending and stage choice are done
    bool goHome_ = false;        // leave the battle once the boss toggle is over
    bool nextStage_ = false;     // a boss fell: try the next stage
    int deathsInARow_ = 0;
    std::vector<bool> wasDead_;
    std::int64_t kills_ = 0;
    std::int64_t bossKills_ = 0;
    std::int64_t deaths_ = 0;
    std::int64_t bossKillsAtBossStart_ = 0;
    AutoplaySpender spender_;
};
