#include "engine/Collider.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/MathUtil.h"
#include "engine/PhysicsWorld.h"
#include "engine/Scene.h"

namespace engine {

const Collider::Shape& Collider::worldShape() const {
    const std::uint64_t version = transform().worldVersion();
    const glm::vec3 settings = shapeSettings();
    if (version != shapeVersion_ || center != shapeCenter_ || settings != shapeSettings_) {
        shape_ = ComputeWorldShape();
        shapeVersion_ = version;
        shapeCenter_ = center;
        shapeSettings_ = settings;
    }
    return shape_;
}

glm::vec3 Collider::worldCenter() const { return transform().TransformPoint(center); }

glm::vec3 Collider::boundsMin() const {
    const Shape& shape = worldShape();
    return glm::min(shape.a, shape.b) - glm::vec3(shape.radius);
}

glm::vec3 Collider::boundsMax() const {
    const Shape& shape = worldShape();
    return glm::max(shape.a, shape.b) + glm::vec3(shape.radius);
}

float Collider::radiusScale() const {
    const glm::vec3 scale = glm::abs(transform().lossyScale());
    return Fmax(scale.x, Fmax(scale.y, scale.z));
}

void Collider::OnAttached() { scene().physics().AddCollider(*this); }

void Collider::OnDetaching() { scene().physics().RemoveCollider(*this); }

void Collider::OnEnabledChanged(bool /*enabled*/) { scene().physics().RestartCollider(*this); }

}  // namespace engine
