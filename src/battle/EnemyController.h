#pragma once
// One zombie or boss of the battle field. The spawner places it with the statistics and
// rewards of the current mode; from then on it turns toward the player character and runs at
// him (its run clip carries it), attacks when close, takes the hits of projectiles, shows its
// health, and at zero health pays the rewards of the mode, updates the records and counters,
// releases every shooter's aim and goes back to the pool 1.2 seconds later. It does not place
// or pool itself: the spawner does.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "battle/EnemyRecord.h"
#include "battle/RunAttackFlags.h"
#include "engine/Behaviour.h"
#include "engine/Routine.h"

namespace engine {
class Animator;
class Collider;
class GameObject;
class Transform;
}  // namespace engine
class GameSystem;
class SoftBar;
class Spawner;
class ProjectileMover;

class EnemyController : public engine::Cloneable<EnemyController, engine::Behaviour> {
public:
    // Seconds from death to the return to the spawner's pool.
    static constexpr float kReturnDelay = 1.2f;
    // Chances of a blood or force drop: a draw of 0 … 100 at most this value.
    static constexpr int kDropRollMax = 4;
    // The last level at which a kill still pays experience.
    static constexpr std::int32_t kExpLevelCap = 219;

    bool boss = false;
    bool death = false;
    bool hit = false;
    float attackDistance = 1.0f;
    float runSpeed = 1.0f;
    float rotSpeed = 1.0f;
    std::int32_t cloth = 0;
    SoftBar* hpBar = nullptr;
    std::vector<engine::GameObject*> Cloths;
    // Each costume's own tint, and the tint every costume takes on a boss.
    std::vector<glm::vec4> clothTints;
    glm::vec4 bossTint{1.0f};
    double maxHp = 10.0;
    double currentHp = 0.0;
    double damage = 0.0;
    double takeGold = 0.0;
    double takeExp = 0.0;
    double takeBlood = 0.0;
    double takeForce = 0.0;
    double takeInsignia = 0.0;
    engine::Animator* anim = nullptr;
    engine::GameObject* targetUI = nullptr;
    engine::Collider* collider = nullptr;
    engine::RoutineHandle Post_Processing;

    void RemapReferences(const engine::CloneMap& map) override;

    // The statistics and rewards of the battle mode, every field of them.
    void TakeRecord(const EnemyRecord& record);
    // Called by the spawner after it has written the statistics and rewards.
    void Initialize();
    // The chase and attack state machine.
    void Update() override;
    // Back in the pool: the managers are looked up again at the next placement.
    void OnDisable() override;
    // Projectile contacts, as collisions or trigger overlaps alike.
    void OnContact(const engine::Contact& contact) override;
    // Attack clip event: "Attack".
    void OnAnimationEvent(std::string_view name) override;

    // The attack clip's hit: the player character takes `damage`, wherever he is by now.
    void Attack();
    // One hit of `amount`; `critical` only for the player's critical shots.
    void TakeDamage(double amount, bool critical);
    // Waits the return delay, then hands the enemy back to the spawner's pool.
    engine::Routine _Post_Processing();

private:
    // The game system's pause, through the looked-up system.
    bool Paused();
    // Turns the fraction `turn` of the way toward looking along `direction`.
    void Face(glm::vec3 direction, float turn);

    // The last turn worked out: what it started from and where it left the local rotation,
    // so the same turn again is known to change nothing.
    bool turnKnown_ = false;
    glm::quat turnFrom_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 turnDirection_{0.0f};
    float turnRate_ = 0.0f;
    glm::quat turnResult_{1.0f, 0.0f, 0.0f, 0.0f};
    const engine::Transform* turnParent_ = nullptr;
    std::uint64_t turnParentVersion_ = 0;

    RunAttackFlags flags_;
    // The spawner and the game system the chase reads every frame, looked up at the first Update
    // after each activation: both live as long as the battle field, the enemy only while placed.
    Spawner* spawner_ = nullptr;
    GameSystem* system_ = nullptr;

    void HitBy(ProjectileMover& projectile);
    void RewardNormal();
    void RewardUnknown();
    void RewardBaseDefense();
};
