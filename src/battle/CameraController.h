#pragma once
// The battle camera's follower: trails the player character at a fixed offset, easing toward
// it. GameSystem switches it off in base defence, where the camera stays on the whole field.

#include "engine/Behaviour.h"

namespace engine {
class Transform;
}

class CameraController : public engine::Behaviour {
public:
    float start_x = 0.0f;
    float start_y = 0.0f;
    float start_z = 0.0f;
    float moveSpeed = 5.0f;
    engine::Transform* player = nullptr;

    // Puts the camera at the offset itself.
    void Initialize();
    void LateUpdate() override;
};
