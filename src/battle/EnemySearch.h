#pragma once
// The aiming rules every shooter shares: the closest living enemy of the field, and whether a
// newly placed enemy takes the aim from the current target. It only answers; the player
// character, the adjutants and the turret keep their own targets and markers.

#include <glm/vec3.hpp>

class EnemyController;

class EnemySearch {
public:
    // The living enemy of the field nearest to `position` by squared distance; of equally near
    // enemies the first placed. None when no enemy lives. `lastSquaredDistance` receives the
    // squared distance of the last enemy examined.
    static EnemyController* Closest(glm::vec3 position, float& lastSquaredDistance);

    // A new enemy takes the aim when there is no target, or when it is strictly nearer than the
    // target (the target itself never "takes" it again).
    static bool TakesAim(glm::vec3 position, const EnemyController* target, const EnemyController& candidate);
};
