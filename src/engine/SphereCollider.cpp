#include "engine/SphereCollider.h"

#include "engine/Transform.h"

namespace engine {

Collider::Shape SphereCollider::ComputeWorldShape() const {
    // A projectile is moved, seldom turned: its world axes are at hand, and the transform
    // works out its centre at once.
    const glm::vec3 c = worldCenter();
    return Shape{c, c, radius * RadiusScale(transform().lossyScale())};
}

glm::vec3 SphereCollider::shapeSettings() const { return glm::vec3(radius, 0.0f, 0.0f); }

}  // namespace engine
