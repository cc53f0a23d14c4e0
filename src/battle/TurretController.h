#pragma once
// The base-defence turret: stands still, turns its head toward the closest living enemy and
// fires at a rate set by its attack speed, re-arming after each shot. It aims by itself; the
// spawner and dying enemies tell it of new and lost targets.

#include "battle/SoldierType.h"
#include "engine/Behaviour.h"
#include "engine/Routine.h"

namespace engine {
class Transform;
}
class EnemyController;
class WeaponController;

class TurretController : public engine::Behaviour {
public:
    // Re-arm delay is kBaseDelay - kDelayPerSpeed × attackSpeed seconds.
    static constexpr float kBaseDelay = 1.0f;
    static constexpr float kDelayPerSpeed = 0.1f;

    WeaponController* weapon = nullptr;
    engine::Transform* head = nullptr;
    SoldierType soldierType = SoldierType::Turret;
    float attackRange = 5.0f;
    float attackSpeed = 1.0f;
    bool shootReady = true;
    EnemyController* target = nullptr;
    float targetDistance = 0.0f;

    void Initialize();
    // Aim and fire.
    void Update() override;

    void getClosestEnemy();
    void DistanceCheck(EnemyController& enemy);
    void TargetCheck(EnemyController& enemy);
    engine::Routine ShootDelay();
};
