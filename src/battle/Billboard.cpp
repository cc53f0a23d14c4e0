#include "battle/Billboard.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "ui/GameSystem.h"

engine::RectTransform* Billboard::Rect() {
    engine::GameObject& own = gameObject();
    const std::uint64_t version = own.scene().hierarchyVersion();
    if (rectVersion_ != version || rectOf_ != &own) {
        rect_ = own.GetComponent<engine::RectTransform>();
        rectOf_ = &own;
        rectVersion_ = version;
    }
    return rect_;
}

void Billboard::LateUpdate() {
    if (target == nullptr) return;
    const engine::Camera* camera = GameSystem::instance().mainCam;
    // The bars live on a screen-space canvas: they are placed by their rectangle, in pixels.
    engine::RectTransform* rect = Rect();
    // Without a battle camera or a rectangle there is no screen point to go to; it stays put.
    if (camera == nullptr || rect == nullptr) return;
    const glm::vec3 screen = camera->WorldToScreenPoint(target->position() + glm::vec3(0.0f, kHoverHeight, 0.0f));
    rect->SetPivotScreenPosition(glm::vec2(screen));
}
