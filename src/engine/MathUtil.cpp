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

glm::quat Euler(float xDegrees, float yDegrees, float zDegrees) {
    const glm::quat qx = glm::angleAxis(glm::radians(xDegrees), kRight);
    const glm::quat qy = glm::angleAxis(glm::radians(yDegrees), kUp);
    const glm::quat qz = glm::angleAxis(glm::radians(zDegrees), kForward);
    return qy * qx * qz;
}

float Distance(glm::vec3 a, glm::vec3 b) { return glm::length(a - b); }

}  // namespace engine
