#pragma once
// Builds the battle field of the main scene from its content: the enemy pool's template and
// the spawner, the player character with his weapon, the two adjutant slots and the turret,
// the bullet templates, the health-bar and coin pools, the camera follower, and the battle and
// controller canvases with every control the battle binds. It is scene-editor work written in
// code; the battle classes own the behaviour.

#include "scenes/BattleContent.h"

namespace engine {
class Scene;
}
class UiBuilder;

class BattleField {
public:
    static void Build(engine::Scene& scene, UiBuilder& ui, const BattleContent& content);
};
