#include "engine/CapsuleCollider.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/MathUtil.h"
#include "engine/Transform.h"

namespace engine {

Collider::Shape CapsuleCollider::ComputeWorldShape() const {
    const Transform& t = transform();
    const glm::vec3 scale = t.lossyScale();
    const int axis = direction == 0 ? 0 : direction == 2 ? 2 : 1;
    const float worldRadius = radius * RadiusScale(scale);
    const float worldHeight = height * std::fabs(scale[axis]);
    const float halfSegment = Fmax(0.0f, 0.5f * worldHeight - worldRadius);
    glm::vec3 c;
    glm::vec3 along(0.0f);
    // A standing zombie, turned about y alone: its axis stays straight up (the rotation of y
    // by such a turn gives exactly (0, 1, 0)), and its centre needs no world axes.
    if (axis == 1 && UprightCenter(c)) {
        along.y = 1.0f;
    } else {
        c = t.TransformPoint(center);
        glm::vec3 localAxis(0.0f);
        localAxis[axis] = 1.0f;
        along = t.rotation() * localAxis;
    }
    const glm::vec3 half = along * halfSegment;
    return Shape{c - half, c + half, worldRadius};
}

glm::vec3 CapsuleCollider::shapeSettings() const { return glm::vec3(radius, height, static_cast<float>(direction)); }

}  // namespace engine
