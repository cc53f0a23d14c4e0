#include "engine/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace engine {

glm::quat LookRotation(glm::vec3 direction, glm::vec3 up) {
    const float length = glm::length(direction);
    if (!(length > 1e-12f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 forward = direction / length;
    glm::vec3 right = glm::cross(up, forward);
    if (glm::length(right) < 1e-6f) right = glm::cross(kForward, forward);
    if (glm::length(right) < 1e-6f) right = kRight;
    right = glm::normalize(right);
    const glm::vec3 realUp = glm::cross(forward, right);
    glm::mat3 basis(right, realUp, forward);  // columns: where x, y and z go
    return glm::normalize(glm::quat_cast(basis));
}

glm::quat Slerp(const glm::quat& from, const glm::quat& to, float t) {
    return glm::normalize(glm::slerp(from, to, std::clamp(t, 0.0f, 1.0f)));
}

glm::quat TurnTowards(const glm::quat& from, glm::vec3 direction, float t) {
    const bool upright = from.x == 0.0f && from.z == 0.0f;
    const bool level = direction.y == 0.0f && (direction.x != 0.0f || direction.z != 0.0f);
    const float size = from.w * from.w + from.y * from.y;
    if (!upright || !level || !(size > 0.0f)) return Slerp(from, LookRotation(direction), t);
    // Headings about +y, from +z toward +x. The facing now, up to its length, from the
    // double-angle forms of the rotation (w, y): sin = 2wy, cos = w^2 - y^2.
    const float facingX = 2.0f * from.w * from.y;
    const float facingZ = from.w * from.w - from.y * from.y;
    // The shorter way round to the wanted heading, in [-pi, pi].
    const float remaining = std::atan2(direction.x * facingZ - direction.z * facingX,
                                       direction.z * facingZ + direction.x * facingX);
    // Turning the rotation by a heading of a turns its half-angle pair by a / 2; the result
    // keeps the sign of `from`, as the spherical interpolation does.
    const float half = 0.5f * std::clamp(t, 0.0f, 1.0f) * remaining;
    const float c = std::cos(half);
    const float s = std::sin(half);
    const float unit = 1.0f / std::sqrt(size);
    return glm::quat((from.w * c - from.y * s) * unit, 0.0f, (from.w * s + from.y * c) * unit, 0.0f);
}

glm::quat Euler(float xDegrees, float yDegrees, float zDegrees) {
    const glm::quat qx = glm::angleAxis(glm::radians(xDegrees), kRight);
    const glm::quat qy = glm::angleAxis(glm::radians(yDegrees), kUp);
    const glm::quat qz = glm::angleAxis(glm::radians(zDegrees), kForward);
    return qy * qx * qz;
}

}  // namespace engine
