#pragma once
// Keeps the battle field's ground under the player wherever he walks: the field has no edge,
// but the ground is one plane of fixed size. It moves in whole tiles, so the ground's pattern
// (laid out in world space) never slides under the player's feet.

#include "engine/Behaviour.h"

namespace engine {
class Transform;
}

class GroundFollower : public engine::Behaviour {
public:
    static constexpr float kTileSize = 10.0f;  // world units the ground moves by

    const engine::Transform* target = nullptr;

    void LateUpdate() override;
};
