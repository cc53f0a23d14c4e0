#include "battle/TurretController.h"

#include "battle/EnemyController.h"
#include "battle/EnemySearch.h"
#include "battle/PlayerController.h"
#include "battle/Spawner.h"
#include "battle/WeaponController.h"
#include "engine/GameObject.h"
#include "engine/MathUtil.h"
#include "ui/GameSystem.h"

void TurretController::Initialize() { target = nullptr; }

void TurretController::Update() {
    if (PlayerController::instance().death || GameSystem::instance().pause) return;
    if (target == nullptr) {
        // A search takes the whole frame: the first shot comes on the next one at the earliest.
        getClosestEnemy();
        return;
    }
    const glm::vec3 position = transform().position();
    const glm::vec3 targetPosition = target->transform().position();
    if (engine::Distance(position, targetPosition) > attackRange) return;
    head->SetRotation(engine::LookRotation(targetPosition - position));
    if (!shootReady) return;
    weapon->Shooting();
    shootReady = false;
    StartRoutine(ShootDelay());
}

void TurretController::getClosestEnemy() { target = EnemySearch::Closest(transform().position(), targetDistance); }

void TurretController::DistanceCheck(EnemyController& enemy) {
    if (EnemySearch::TakesAim(transform().position(), target, enemy)) target = &enemy;
}

void TurretController::TargetCheck(EnemyController& enemy) {
    // The next frame searches again.
    if (gameObject().activeInHierarchy() && target == &enemy) target = nullptr;
}

engine::Routine TurretController::ShootDelay() {
    // Faster research shortens the re-arm; at or below zero it re-arms on the next frame.
    const float delay = kBaseDelay - kDelayPerSpeed * attackSpeed;
    co_await engine::Wait(delay);
    shootReady = true;
}
