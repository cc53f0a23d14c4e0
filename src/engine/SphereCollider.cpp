#include "engine/SphereCollider.h"

namespace engine {

Collider::Shape SphereCollider::worldShape() const {
    const glm::vec3 c = worldCenter();
    return Shape{c, c, radius * radiusScale()};
}

}  // namespace engine
