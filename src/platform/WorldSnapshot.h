#pragma once
// One frame of the battle field's 3D as plain data, taken from the scene after the frame has
// run: whether the main camera draws, its matrices and position, the main light, the texture
// quality, and one batch per model key with an instance (world matrix, tint, pose) for every
// active and enabled Visual. Capturing reuses the storage of the frame before, so a steady
// frame allocates nothing. It never touches GL and never changes the scene; the world renderer
// draws it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Light.h"

namespace engine {
class Runtime;
class Scene;
}  // namespace engine

namespace platform {

// One model to draw, laid out as the renderer's per-instance vertex data.
struct WorldInstance {
    glm::mat4 world{1.0f};
    glm::vec4 tint{1.0f};
    glm::vec4 limbs{0.0f};  // PoseValues::limbs
    glm::vec4 body{0.0f};   // PoseValues::body
};

struct WorldBatch {
    std::string key;
    std::vector<WorldInstance> instances;
};

struct WorldLight {
    glm::vec3 direction{0.0f, -0.766f, 0.643f};  // the way the light travels, unit length
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    engine::LightShadows shadows = engine::LightShadows::None;
    int shadowMapSize = 1024;  // texels on a side
};

class WorldSnapshot {
public:
    void Capture(const engine::Scene& scene, engine::Runtime& runtime);

    // Keys and instance counts in first-seen order (keys without instances this frame left
    // out), the camera on or off, the light's shadows and the texture limit: for tests and
    // debugging.
    std::string Dump() const;

    // False at the base and in power saving: the renderer then draws no 3D at all.
    bool cameraOn() const { return cameraOn_; }
    const glm::mat4& view() const { return view_; }
    const glm::mat4& projection() const { return projection_; }
    glm::vec3 cameraPosition() const { return cameraPosition_; }
    // False when the scene has no directional light: the renderer lights with WorldLight's
    // defaults and casts no shadows.
    bool hasLight() const { return hasLight_; }
    const WorldLight& light() const { return light_; }
    // Mipmap levels dropped from the top of every texture (QualitySettings::masterTextureLimit).
    int textureLimit() const { return textureLimit_; }
    // Game seconds, for models that hover.
    float time() const { return time_; }

    // Every key seen so far, in first-seen order; a key stays (with no instances) after its last
    // model went.
    const std::vector<WorldBatch>& batches() const { return batches_; }
    int instanceCount(std::string_view key) const;
    int totalInstances() const;

private:
    WorldBatch& BatchFor(const std::string& key);
    const engine::Light* FindLight(const engine::Scene& scene);

    bool cameraOn_ = false;
    glm::mat4 view_{1.0f};
    glm::mat4 projection_{1.0f};
    glm::vec3 cameraPosition_{0.0f};
    bool hasLight_ = false;
    WorldLight light_;
    int textureLimit_ = 0;
    float time_ = 0.0f;
    std::vector<WorldBatch> batches_;
    std::size_t lastBatch_ = 0;
    // The light found in a scene, kept until the scene or its number of objects changes (a new
    // scene, or the light's object destroyed), so capturing does not search the scene by cast
    // every frame.
    std::uint64_t lightScene_ = 0;  // serial of the scene the light was found in
    int lightSceneObjects_ = -1;
    const engine::Light* cachedLight_ = nullptr;
};

}  // namespace platform
