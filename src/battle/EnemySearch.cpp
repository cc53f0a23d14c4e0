/*
 * Answers aiming questions from the field's list of placed enemies and keeps no state, so each
 * shooter passes in its own position and target.
 */
#include "battle/EnemySearch.h"

#include <glm/geometric.hpp>
#include <limits>

#include "battle/EnemyController.h"
#include "battle/Spawner.h"
#include "engine/MathUtil.h"
#include "engine/Transform.h"

EnemyController* EnemySearch::Closest(glm::vec3 position, float& lastSquaredDistance) {
    EnemyController* closest = nullptr;
    float closestDistance = std::numeric_limits<float>::infinity();
    for (EnemyController* enemy : Spawner::instance().UsingEnemyList) {
        // EnemyController::TakeDamage sets death before it removes the enemy from this list, so a
        // search made in between must skip it.
        if (enemy->death) continue;
        const glm::vec3 offset = enemy->transform().position() - position;
        // Squared distances order the same way as real ones, so no square root is needed.
        lastSquaredDistance = glm::dot(offset, offset);
        // Strictly nearer only: of equally near enemies the first placed keeps the aim.
        if (lastSquaredDistance < closestDistance) {
            closest = enemy;
            closestDistance = lastSquaredDistance;
        }
    }
    return closest;
}

bool EnemySearch::TakesAim(glm::vec3 position, const EnemyController* target, const EnemyController& candidate) {
    if (target == nullptr) return true;
    if (target == &candidate) return false;
    return engine::Distance(position, candidate.transform().position()) <
           engine::Distance(position, target->transform().position());
}
