#include "engine/SphereCollider.h"

namespace engine {

Collider::Shape SphereCollider::ComputeWorldShape() const {
    const glm::vec3 c = worldCenter();
    return Shape{c, c, radius * radiusScale()};
}

glm::vec3 SphereCollider::shapeSettings() const { return glm::vec3(radius, 0.0f, 0.0f); }

}  // namespace engine
