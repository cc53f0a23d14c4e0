#include "engine/CapsuleCollider.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/MathUtil.h"
#include "engine/Transform.h"

namespace engine {

Collider::Shape CapsuleCollider::ComputeWorldShape() const {
    const Transform& t = transform();
    const int axis = direction == 0 ? 0 : direction == 2 ? 2 : 1;
    glm::vec3 localAxis(0.0f);
    localAxis[axis] = 1.0f;
    const float worldRadius = radius * radiusScale();
    const float worldHeight = height * std::fabs(t.lossyScale()[axis]);
    const float halfSegment = Fmax(0.0f, 0.5f * worldHeight - worldRadius);
    const glm::vec3 c = worldCenter();
    const glm::vec3 half = (t.rotation() * localAxis) * halfSegment;
    return Shape{c - half, c + half, worldRadius};
}

glm::vec3 CapsuleCollider::shapeSettings() const { return glm::vec3(radius, height, static_cast<float>(direction)); }

}  // namespace engine
