#include "battle/CameraController.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/Transform.h"

void CameraController::Initialize() { transform().SetPosition(glm::vec3(start_x, start_y, start_z)); }

void CameraController::LateUpdate() {
    // Runs after the player has moved and animated this frame, so the camera never lags a frame.
    if (player == nullptr) return;
    const glm::vec3 offset(start_x, start_y, start_z);
    // The ease closes a fixed share of the gap per second of game time; a factor above one would
    // overshoot the player, so it is held at one.
    const float factor = std::clamp(engine::Runtime::Get().time().deltaTime() * moveSpeed, 0.0f, 1.0f);
    transform().SetPosition(glm::mix(transform().position(), player->position() + offset, factor));
}
