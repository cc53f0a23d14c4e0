#pragma once
// Vector and rotation helpers in the game's convention: y is up and an object faces along its
// local +z axis. GLM's own look-at builds -z-forward rotations, so the game uses these instead.

#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

inline constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};

// The rotation that turns +z toward `direction` with `up` as the up hint. A zero direction gives
// the identity; a direction parallel to the up hint uses +z as the hint instead.
glm::quat LookRotation(glm::vec3 direction, glm::vec3 up = kUp);

// Spherical interpolation along the shorter arc; t is clamped to [0, 1].
glm::quat Slerp(const glm::quat& from, const glm::quat& to, float t);

// Slerp(from, LookRotation(direction), t): the turn of an object a fraction t of the way toward
// looking along `direction`. An upright object (turned about the vertical alone) turning toward a
// level direction, as every walker on the battle field does, turns by its heading alone, which
// is the same turn without building the look rotation, worked with short series in place of
// the library's trigonometry (every zombie turns every frame). A t of 1 or more lands on the
// direction's own heading.
glm::quat TurnTowards(const glm::quat& from, glm::vec3 direction, float t);

// Rotation from Euler angles in degrees, applied z, then x, then y.
glm::quat Euler(float xDegrees, float yDegrees, float zDegrees);

// std::fmax without the library call, to the bit: a NaN gives the other value, and of two equal
// values (a zero of either sign) the second. Inline: every collider's shape asks it.
inline float Fmax(float a, float b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return a > b ? a : b;
}

// Inline: the walkers ask it of every zombie every frame.
inline float Distance(glm::vec3 a, glm::vec3 b) { return glm::length(a - b); }

}  // namespace engine
