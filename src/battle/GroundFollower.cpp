/*
 * Each LateUpdate snaps the ground to the tile nearest its target: x 14 gives 10, x 16 gives 20.
 */
#include "battle/GroundFollower.h"

#include <cmath>

#include "engine/Transform.h"

void GroundFollower::LateUpdate() {
    if (target == nullptr) return;
    const glm::vec3 at = target->position();
    const glm::vec3 snapped(std::round(at.x / kTileSize) * kTileSize, 0.0f, std::round(at.z / kTileSize) * kTileSize);
    if (snapped != transform().position()) transform().SetPosition(snapped);
}
