#include "platform/AppIcon.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/glm.hpp>

namespace platform {

namespace {

// The badge in units of its radius, origin at its centre, y up.
constexpr glm::vec3 kSkyTop{0.07f, 0.08f, 0.19f};
constexpr glm::vec3 kSkyHorizon{0.86f, 0.46f, 0.26f};
constexpr glm::vec3 kSun{0.99f, 0.78f, 0.45f};
constexpr glm::vec3 kLand{0.06f, 0.05f, 0.07f};
constexpr glm::vec3 kWall{0.16f, 0.11f, 0.12f};
constexpr glm::vec3 kLamp{1.0f, 0.82f, 0.45f};
constexpr glm::vec3 kRim{0.95f, 0.80f, 0.55f};
constexpr float kHorizon = -0.18f;
constexpr float kRimWidth = 0.07f;

bool InBox(glm::vec2 p, glm::vec2 min, glm::vec2 max) {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}

// The colour of the badge's picture at a point inside it.
glm::vec3 Scene(glm::vec2 p) {
    // The wall, its battlements and the watchtower with its lamp stand in front of everything.
    const bool merlon = p.y < 0.02f && std::fmod(p.x + 2.0f, 0.24f) < 0.12f;
    if (InBox(p, {-0.36f, -0.05f}, {-0.14f, 0.46f})) {
        return InBox(p, {-0.29f, 0.26f}, {-0.21f, 0.34f}) ? kLamp : kWall;
    }
    if (InBox(p, {-0.42f, 0.46f}, {-0.08f, 0.53f})) return kWall;  // the tower's roof
    if (p.y < -0.06f || merlon) return p.y < -0.42f ? kLand : kWall;
    // The low sun, half set behind the wall.
    if (glm::length(p - glm::vec2(0.34f, -0.06f)) < 0.24f) return kSun;
    const float t = std::clamp((0.95f - p.y) / (0.95f - kHorizon), 0.0f, 1.0f);
    return glm::mix(kSkyTop, kSkyHorizon, t * t);
}

}  // namespace

Picture AppIcon::Draw(int size) {
    size = std::max(size, 16);
    Picture picture;
    picture.width = size;
    picture.height = size;
    picture.rgba.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4u, 0);
    const float half = 0.5f * static_cast<float>(size);
    const float pixel = 1.0f / half;  // a pixel in units of the radius
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Rows from the top: the picture's y runs down, the badge's up.
            const glm::vec2 p((static_cast<float>(x) + 0.5f - half) / half, (half - static_cast<float>(y) - 0.5f) / half);
            const float r = glm::length(p);
            const float coverage = std::clamp((1.0f - r) / pixel + 0.5f, 0.0f, 1.0f);
            if (coverage <= 0.0f) continue;
            const float rim = std::clamp((r - (1.0f - kRimWidth)) / pixel + 0.5f, 0.0f, 1.0f);
            const glm::vec3 colour = glm::mix(Scene(p / (1.0f - kRimWidth)), kRim, rim);
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4u;
            for (int c = 0; c < 3; ++c) picture.rgba[at + c] = static_cast<std::uint8_t>(std::lround(colour[c] * 255.0f));
            picture.rgba[at + 3] = static_cast<std::uint8_t>(std::lround(coverage * 255.0f));
        }
    }
    return picture;
}

}  // namespace platform
