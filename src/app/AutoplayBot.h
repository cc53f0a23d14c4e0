#pragma once
// Plays the game the way a person would, for the headless runner. At the base he spends what he
// earned (AutoplaySpender), claims the missions he has reached and picks the stage: the next one
// after beating a boss (unless its zombies are still too tough), the previous one after falling
// twice in a row; then he presses the battle button. In battle he sets the regeneration level
// his damage can handle, keeps away from zombies that come too close and stands still to fire
// otherwise, calls the boss when the field is under control and leaves boss mode after a kill
// or when the fight goes badly. Every few minutes, after a boss kill or after a death he opens
// the return popup (after a death it opens by itself), reads it, and returns with the
// advertisement bonus, or without it when no video can be shown. He only presses what a player
// could press and counts what he saw die. From level 20 and 50 he also plays the unknown area
// and base defence (AutoplayModes) before going out to the normal stages: there he only runs
// and fires, and leaves through the mode's own popup after a death, a won mission or half a
// minute without a kill.

#include <cstdint>
#include <vector>

#include "app/AutoplayModes.h"
#include "app/AutoplaySpender.h"
#include "engine/Input.h"

namespace engine {
class Runtime;
}
class EnemyController;
class GameSystem;
class PlayerController;
class Spawner;
class StageManager;

// What the player does besides fighting; a test can keep him on one stage with his earnings
// untouched.
struct AutoplayHabits {
    bool spends = true;         // spends at the base
    bool changesStages = true;  // next stage after a boss kill, back one after falling twice
    bool takesBonus = true;     // returns through the advertisement bonus
};

class AutoplayBot {
public:
    using Habits = AutoplayHabits;

    explicit AutoplayBot(engine::Runtime& runtime, Habits habits = Habits());

    // A new main scene (after a cloud load): he starts at its base again, keeping his counts.
    void StartOver();
    // Before each frame: reads the field and sets the controls.
    void BeforeFrame();
    // After each frame: counts the enemies that died in it.
    void AfterFrame();

    // Zombies and bosses he saw die in normal battles, and his deaths in any battle.
    std::int64_t kills() const { return kills_; }
    std::int64_t bossKills() const { return bossKills_; }
    std::int64_t deaths() const { return deaths_; }

private:
    enum class Phase { Base, Entering, Battle, Leaving, Returning };

    void AtBase();
    // Out of the base: into a mode when one is open to him, else into the selected stage.
    void GoOut();
    // A turn of battle: the normal stages' and the modes'.
    void FightNormal(double now);
    void FightMode(double now);
    bool BossOnTheField();
    // Shots of his damage a zombie of the selected stage takes.
    double ShotsPerZombie() const;
    // The regeneration level his damage can handle: the more shots a zombie takes, the fewer.
    void ChooseRegenStage();
    void ClaimMissions();
    // Keeps away from zombies that come too close; his thumb is on the stick while he runs.
    void Steer();
    void SetThumb(bool onStick);
    // The power-saving screen covers the battle's buttons: he wakes the game before pressing one.
    void WakeScreen();
    void UseBossButton();
    void Enter(Phase phase);
    // The bonus return of the popup, or the plain one when no video can be shown; in a mode the
    // return button of its own popup.
    void PressReturn();
    // The return has finished: the base is shown and the game stands still.
    bool AtBaseAgain();

    // The managers he reads every frame, each looked up at its first use in a scene: a new scene
    // (a cloud load) forgets them all.
    void ForgetManagersOfAnotherScene();
    StageManager& Stages();
    GameSystem& System();
    PlayerController& Player();
    Spawner& Field();
    // In the unknown area or base defence, rather than a normal stage.
    bool InAMode() { return AutoplayModes::InAMode(Stages()); }

    engine::Runtime* runtime_;
    Habits habits_;
    Phase phase_ = Phase::Base;
    double phaseStart_ = 0.0;
    double bossModeStart_ = 0.0;
    double nextBossCall_ = 0.0;
    double lastKill_ = 0.0;      // game time of the last kill he saw, in any battle
    bool fleeing_ = false;
    bool running_ = false;       // he runs this frame: his thumb is on the stick
    glm::vec2 stick_{0.0f, 0.0f};  // where his thumb holds the stick this frame, handed over once
    bool baseVisited_ = false;   // this visit's spending and stage choice are done
    bool goHome_ = false;        // leave the battle once the boss toggle is over
    bool nextStage_ = false;     // a boss fell: try the next stage
    int deathsInARow_ = 0;
    // On the field and alive after the last frame. Only a placed enemy can be alive, so these
    // are taken from the spawner's living list, never from the whole pool.
    std::vector<const EnemyController*> alive_;
    // His thumb on the stick, kept between frames: the touch list is handed over only when his
    // thumb goes down, never rebuilt in a frame where nothing changes.
    std::vector<engine::Touch> thumb_;
    std::int64_t kills_ = 0;
    std::int64_t bossKills_ = 0;
    std::int64_t deaths_ = 0;
    std::int64_t bossKillsAtBossStart_ = 0;
    AutoplaySpender spender_;
    AutoplayModes modes_;
    std::uint64_t managersScene_ = 0;  // the serial of the scene they belong to
    StageManager* stages_ = nullptr;
    GameSystem* system_ = nullptr;
    PlayerController* player_ = nullptr;
    Spawner* spawner_ = nullptr;
};
