#pragma once
// A light of the scene: directional (the sun) or point, its colour and intensity, and how it
// casts shadows: none, hard or soft, into a shadow map of a chosen resolution. The first
// directional light of the scene is its main light, the one the shadow settings change. The
// front end does the lighting.

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace engine {

enum class LightType { Directional, Point };
enum class LightShadows { None, Hard, Soft };
enum class ShadowResolution { Low, Medium, High, VeryHigh };

class Light : public Cloneable<Light> {
public:
    // The first directional light of the current scene, in creation order, or null.
    static Light* main();
    // Side of the square shadow map in texels: 512, 1024, 2048 or 4096 from Low to VeryHigh.
    static int ShadowMapSize(ShadowResolution resolution);

    LightType type() const { return type_; }
    void SetType(LightType type) { type_ = type; }
    // RGB, each 0 to 1.
    glm::vec3 color() const { return color_; }
    void SetColor(glm::vec3 color) { color_ = color; }
    float intensity() const { return intensity_; }
    void SetIntensity(float intensity) { intensity_ = intensity; }
    // Reach of a point light in world units.
    float range() const { return range_; }
    void SetRange(float range) { range_ = range; }

    LightShadows shadows() const { return shadows_; }
    void SetShadows(LightShadows shadows) { shadows_ = shadows; }
    ShadowResolution shadowResolution() const { return shadowResolution_; }
    void SetShadowResolution(ShadowResolution resolution) { shadowResolution_ = resolution; }
    int shadowMapSize() const { return ShadowMapSize(shadowResolution_); }

private:
    LightType type_ = LightType::Directional;
    glm::vec3 color_{1.0f};
    float intensity_ = 1.0f;
    float range_ = 10.0f;
    LightShadows shadows_ = LightShadows::None;
    ShadowResolution shadowResolution_ = ShadowResolution::Medium;
};

}  // namespace engine
