#pragma once
// Where the sun's shadow map lies for one frame: an orthographic box along the light that
// covers exactly the stretch of the field the camera sees (the ground between the bottom of the
// screen and the fog's end, up to the height of the tallest model), reaching back toward the
// light far enough to hold whatever can cast a shadow into it. The box moves in whole texels so
// shadow edges do not crawl as the camera follows the player. It is arithmetic only: the
// ShadowMap holds the texture.

#include <glm/glm.hpp>

namespace platform {

class ShadowFrustum {
public:
    // World units: the tallest thing that receives a shadow (a boss), and the tallest that
    // casts one (a dead tree on a rock), above the ground at y = 0.
    static constexpr float kReceiverHeight = 4.0f;
    static constexpr float kCasterHeight = 8.0f;

    // `reach` is the farthest distance from the camera that is drawn (the fog's end).
    static ShadowFrustum Fit(const glm::mat4& view, const glm::mat4& projection, glm::vec3 lightDirection,
                             float reach, int mapSize);

    // World to the shadow map's clip space (for drawing into it).
    const glm::mat4& viewProjection() const { return viewProjection_; }
    // World to shadow texture coordinates and depth, each 0 … 1 (for looking it up).
    const glm::mat4& textureMatrix() const { return textureMatrix_; }
    // World units the box covers across and up the map.
    glm::vec2 extent() const { return extent_; }
    // World units from the box's near face (toward the sun) to its far face.
    float depthRange() const { return depthRange_; }

private:
    glm::mat4 viewProjection_{1.0f};
    glm::mat4 textureMatrix_{1.0f};
    glm::vec2 extent_{0.0f};
    float depthRange_ = 1.0f;
};

}  // namespace platform
