#pragma once
// The player's soldier on the battle field. He runs where the joystick points; standing, he
// aims at the closest living enemy and attacks within range through his attack clip, whose
// event fires his weapon. He takes enemy attacks with evasion and defence, shows his health on
// a value bar, heals every few seconds beside a medic, drinks the damage potion, and at zero
// health dies and opens the mode's defeat summary 2 seconds later. He holds the references to
// the allies that the other battle classes reach through him.

#include <cstdint>
#include <string>
#include <vector>

#include "battle/RunAttackFlags.h"
#include "engine/Behaviour.h"
#include "engine/Routine.h"

namespace engine {
class Animator;
class AudioSource;
class Image;
class Text;
}  // namespace engine
class EnemyController;
class GameSystem;
class SoftBar;
class SoldierController;
class TurretController;
class StageManager;
class WeaponController;

class PlayerController : public engine::Behaviour {
public:
    // Seconds from the killing hit to the defeat summary.
    static constexpr float kDefeatPopupDelay = 2.0f;
    // Seconds between two heals beside a medic.
    static constexpr float kHealingPeriod = 3.0f;
    // Seconds the damage potion lasts.
    static constexpr std::int32_t kDamagePotionSeconds = 180;
    // The field of base defence, in world x and z.
    static constexpr float kFenceMinX = -6.0f;
    static constexpr float kFenceMaxX = 4.5f;
    static constexpr float kFenceMinZ = -7.9f;
    static constexpr float kFenceMaxZ = 7.0f;

    static PlayerController& instance();

    bool damageX2 = false;
    bool death = false;
    WeaponController* weapon = nullptr;
    SoldierController* soldier = nullptr;
    SoldierController* soldier_2 = nullptr;
    TurretController* turret = nullptr;
    double maxHp = 10.0;
    double currentHp = 0.0;
    double def = 0.0;
    float critical = 0.0f;
    double criticalDamage = 0.0;
    float evasion = 0.0f;
    float attackRange = 5.0f;
    float attackSpeed = 1.0f;
    float rotspeed = 5.0f;
    float moveSpeed = 0.5f;
    std::int32_t audioCount = 0;
    std::vector<engine::AudioSource*> footStepSources;
    std::vector<std::string> footStepClips;
    SoftBar* hpBar = nullptr;
    engine::Image* damagePotionTime = nullptr;
    engine::Text* t_DamagePotionTime = nullptr;
    engine::RoutineHandle _damageX2;
    engine::Animator* anim = nullptr;
    EnemyController* target = nullptr;
    float targetDistance = 0.0f;

    void Awake() override;
    // Movement, aiming and attack.
    void Update() override;
    // Off the field: the managers are looked up again at the next Update.
    void OnDisable() override;
    // Clip events: "Shooting" (attack) and "FootstepSound" (run).
    void OnAnimationEvent(std::string_view name) override;

    void Initialize();
    void getClosestEnemy();
    void DistanceCheck(EnemyController& enemy);
    void DeathEnemy();
    void TakeDamage(double damage);
    void Healing();
    void StopHealing();
    void DamageX2();
    void DamageX2_Stop();
    void FootstepSound();
    // Shows or hides the marker over the current target, when there is one.
    void ShowTargetMarker(bool shown) const;

private:
    RunAttackFlags flags_;
    // The game system and the stage manager that every Update reads, looked up at the first
    // Update after each activation: both live as long as the battle field.
    GameSystem* system_ = nullptr;
    StageManager* stages_ = nullptr;

    engine::Routine DeathRoutine();
    engine::Routine DamageX2Countdown();
};
