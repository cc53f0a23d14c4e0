#pragma once
// Builds the place the battle is fought in, from its content: the ground that follows the
// player, the base's bunker, walls and sandbags with a few props around the origin, and the
// fence of the base-defence map along the player's limits in that mode. Everything here is
// scenery: models only, no colliders and no behaviour but the ground's.

#include "scenes/VisualContent.h"

namespace engine {
class GameObject;
class Scene;
class Transform;
}  // namespace engine

class BattleSurroundings {
public:
    // `player` is whom the ground follows; the fence goes under `defenceMap`, which the
    // base-defence mode shows and hides.
    static void Build(engine::Scene& scene, const VisualContent& looks, const engine::Transform& player,
                      engine::GameObject& defenceMap);
};
