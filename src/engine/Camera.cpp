#include "engine/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

namespace engine {

namespace {
// World units. A point this close to the camera plane is treated as this far from it, so its
// screen point stays finite.
constexpr float kMinProjectedDepth = 1e-6f;
}  // namespace

Camera* Camera::main() { return Scene::HasCurrent() ? Scene::Current().mainCamera() : nullptr; }

void Camera::OnAttached() {
    if (scene().mainCamera() == nullptr) scene().SetMainCamera(this);
}

float Camera::aspect() const {
    const ScreenSize& screen = Runtime::Get().screen();
    if (screen.height <= 0) return 1.0f;
    return static_cast<float>(screen.width) / static_cast<float>(screen.height);
}

const glm::mat4& Camera::projection() const {
    const float ratio = aspect();
    Kept& k = kept_;
    if (!k.projectionMade || k.fieldOfView != fieldOfView_ || k.nearClip != nearClip_ || k.farClip != farClip_ ||
        k.aspect != ratio) {
        // Left-handed: the camera looks down +z, and clip w is the distance in front of it.
        k.projection = glm::perspectiveLH_NO(glm::radians(fieldOfView_), ratio, nearClip_, farClip_);
        k.fieldOfView = fieldOfView_;
        k.nearClip = nearClip_;
        k.farClip = farClip_;
        k.aspect = ratio;
        k.projectionMade = true;
    }
    return k.projection;
}

const glm::mat4& Camera::view() const {
    const Transform& t = transform();
    if (kept_.viewVersion != t.worldVersion()) {
        kept_.view = glm::mat4_cast(glm::inverse(t.rotation())) * glm::translate(glm::mat4(1.0f), -t.position());
        kept_.viewVersion = t.worldVersion();
    }
    return kept_.view;
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    const glm::vec4 eye = view() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projection() * eye;
    float w = clip.w;
    if (std::abs(w) < kMinProjectedDepth) w = w < 0.0f ? -kMinProjectedDepth : kMinProjectedDepth;
    const glm::vec2 ndc = glm::vec2(clip) / w;
    const ScreenSize& screen = Runtime::Get().screen();
    const glm::vec2 size(static_cast<float>(screen.width), static_cast<float>(screen.height));
    const glm::vec2 pixels = (ndc * 0.5f + 0.5f) * size;
    return glm::vec3(pixels, eye.z);
}

}  // namespace engine
