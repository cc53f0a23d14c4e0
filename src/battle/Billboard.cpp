#include "battle/Billboard.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "ui/GameSystem.h"

void Billboard::LateUpdate() {
    if (target == nullptr) return;
    const engine::Camera* camera = GameSystem::instance().mainCam;
    // The bars live on a screen-space canvas: they are placed by their rectangle, in pixels.
    auto* rect = gameObject().GetComponent<engine::RectTransform>();
    // Without a battle camera or a rectangle there is no screen point to go to; it stays put.
    if (camera == nullptr || rect == nullptr) return;
    const glm::vec3 screen = camera->WorldToScreenPoint(target->position() + glm::vec3(0.0f, kHoverHeight, 0.0f));
    rect->SetPivotScreenPosition(glm::vec2(screen));
}
