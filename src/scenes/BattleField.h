#pragma once
// Builds the battle field of the main scene from its content: the enemy pool's template and
// the spawner, the player character with his weapon, the two adjutant slots and the turret,
// the bullet templates, the health-bar and coin pools, the camera follower, the battle and
// controller canvases with every control the battle binds, and the look of every object
// (BattleSurroundings adds the ground and the props). It is scene-editor work written in
// code; the battle classes own the behaviour.

#include "scenes/BattleContent.h"
#include "scenes/VisualContent.h"

namespace engine {
class Scene;
}
class UiBuilder;

class BattleField {
public:
    static void Build(engine::Scene& scene, UiBuilder& ui, const BattleContent& content, const VisualContent& looks);
};
