#include "platform/ShadowFrustum.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// World units the box's size is rounded up to, so it keeps one size (and one texel size) while
// the camera only moves.
constexpr float kExtentStep = 1.0f;
// World units of depth kept beyond the farthest receiver.
constexpr float kDepthMargin = 1.0f;

glm::vec3 Unproject(const glm::mat4& inverse, glm::vec3 ndc) {
    const glm::vec4 p = inverse * glm::vec4(ndc, 1.0f);
    return glm::vec3(p) / p.w;
}

}  // namespace

ShadowFrustum ShadowFrustum::Fit(const glm::mat4& view, const glm::mat4& projection, glm::vec3 lightDirection,
                                 float reach, int mapSize) {
    const glm::mat4 inverse = glm::inverse(projection * view);

    // Light space: x and y across the light, z along it (larger is farther from the sun).
    const glm::vec3 f = glm::normalize(lightDirection);
    const glm::vec3 hint = std::abs(f.y) < 0.99f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 r = glm::normalize(glm::cross(f, hint));
    const glm::vec3 u = glm::cross(r, f);

    glm::vec3 low(std::numeric_limits<float>::max());
    glm::vec3 high(std::numeric_limits<float>::lowest());
    const auto include = [&](glm::vec3 world) {
        const glm::vec3 light(glm::dot(r, world), glm::dot(u, world), glm::dot(f, world));
        low = glm::min(low, light);
        high = glm::max(high, light);
    };
    // Each screen corner's ray, cut by the ground, by the receivers' top and by the reach.
    const std::array<glm::vec2, 4> corners = {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)};
    for (const glm::vec2& corner : corners) {
        const glm::vec3 near = Unproject(inverse, glm::vec3(corner, -1.0f));
        const glm::vec3 far = Unproject(inverse, glm::vec3(corner, 1.0f));
        const glm::vec3 dir = glm::normalize(far - near);
        for (const float height : {0.0f, kReceiverHeight}) {
            float t = reach;
            if (dir.y < 0.0f && near.y > height) t = std::min(t, (height - near.y) / dir.y);
            glm::vec3 point = near + dir * t;
            point.y = std::clamp(point.y, 0.0f, kReceiverHeight);
            include(point);
        }
    }

    ShadowFrustum frustum;
    const float texels = static_cast<float>(std::max(mapSize, 1));
    glm::vec2 extent(high.x - low.x, high.y - low.y);
    extent = glm::ceil(extent / kExtentStep) * kExtentStep;
    const glm::vec2 texel = extent / texels;
    // The box's centre snapped to whole texels.
    const glm::vec2 centre = glm::floor(glm::vec2(low.x + high.x, low.y + high.y) * 0.5f / texel) * texel;
    const float nearZ = low.z - kCasterHeight;
    const float farZ = high.z + kDepthMargin;

    glm::mat4 toLight(1.0f);
    toLight[0] = glm::vec4(r.x, u.x, f.x, 0.0f);
    toLight[1] = glm::vec4(r.y, u.y, f.y, 0.0f);
    toLight[2] = glm::vec4(r.z, u.z, f.z, 0.0f);
    glm::mat4 box(1.0f);
    box[0][0] = 2.0f / extent.x;
    box[1][1] = 2.0f / extent.y;
    box[2][2] = 2.0f / (farZ - nearZ);
    box[3] = glm::vec4(-2.0f * centre.x / extent.x, -2.0f * centre.y / extent.y, -(farZ + nearZ) / (farZ - nearZ), 1.0f);
    frustum.viewProjection_ = box * toLight;
    glm::mat4 toTexture(0.5f);
    toTexture[3] = glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
    frustum.textureMatrix_ = toTexture * frustum.viewProjection_;
    frustum.extent_ = extent;
    frustum.depthRange_ = farZ - nearZ;
    return frustum;
}

}  // namespace platform
