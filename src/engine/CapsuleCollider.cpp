#include "engine/CapsuleCollider.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include <glm/gtc/quaternion.hpp>

#include "engine/MathUtil.h"
#include "engine/Transform.h"

namespace engine {

Collider::Shape CapsuleCollider::ComputeWorldShape() const {
    const Transform& t = transform();
    const int axis = direction == 0 ? 0 : direction == 2 ? 2 : 1;
    // Read after the world scale, which brings the transform up to date: any later change of
    // its scale or its parent moves the outer version on.
    const glm::vec3 scale = t.lossyScale();
    // The settings compared bit for bit: the kept sizes serve only the very values they came from.
    if (sizes_.transform != &t || sizes_.outerVersion != t.outerVersion() ||
        std::bit_cast<std::uint32_t>(sizes_.radius) != std::bit_cast<std::uint32_t>(radius) ||
        std::bit_cast<std::uint32_t>(sizes_.height) != std::bit_cast<std::uint32_t>(height) ||
        sizes_.direction != direction) {
        sizes_.transform = &t;
        sizes_.outerVersion = t.outerVersion();
        sizes_.radius = radius;
        sizes_.height = height;
        sizes_.direction = direction;
        sizes_.worldRadius = radius * RadiusScale(scale);
        const float worldHeight = height * std::fabs(scale[axis]);
        sizes_.halfSegment = Fmax(0.0f, 0.5f * worldHeight - sizes_.worldRadius);
    }
    const float worldRadius = sizes_.worldRadius;
    const float halfSegment = sizes_.halfSegment;
    glm::vec3 c;
    glm::vec3 along(0.0f);
    // A standing zombie, turned about y alone: its axis stays straight up (the rotation of y
    // by such a turn gives exactly (0, 1, 0)), and its centre needs no world axes.
    if (axis == 1 && UprightCenter(c)) {
        along.y = 1.0f;
        KeepUprightShape(along * halfSegment);
    } else {
        c = worldCenter();
        glm::vec3 localAxis(0.0f);
        localAxis[axis] = 1.0f;
        along = t.rotation() * localAxis;
    }
    const glm::vec3 half = along * halfSegment;
    return Shape{c - half, c + half, worldRadius};
}

glm::vec3 CapsuleCollider::shapeSettings() const { return glm::vec3(radius, height, static_cast<float>(direction)); }

}  // namespace engine
