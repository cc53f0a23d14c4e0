/*
 * Copies what is needed to draw one frame out of the scene into plain data. Capture empties the
 * batches, reads the settings and the clock, and stops there if the camera is off; otherwise it
 * takes the camera, the light and then the visuals, grouped by key. The counts and the dump
 * describe the latest Capture.
 */
#include "platform/WorldSnapshot.h"

#include <cmath>
#include <cstdio>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Visual.h"
#include "platform/CharacterPose.h"

namespace platform {

namespace {

// Game seconds after which the hover clock starts over, so it keeps its float precision.
constexpr double kHoverClockPeriod = 3600.0;

const char* ShadowName(engine::LightShadows shadows) {
    switch (shadows) {
        case engine::LightShadows::None: return "none";
        case engine::LightShadows::Hard: return "hard";
        case engine::LightShadows::Soft: return "soft";
    }
    return "none";
}

}  // namespace

// A null result is kept too, so a scene without a directional light isn't searched again until its
// serial or object count changes.
const engine::Light* WorldSnapshot::FindLight(const engine::Scene& scene) {
    const int objects = scene.objectCount();
    if (scene.serial() != lightScene_ || objects != lightSceneObjects_) {
        lightScene_ = scene.serial();
        lightSceneObjects_ = objects;
        cachedLight_ = scene.FindComponent<engine::Light>(
            [](const engine::Light& light) { return light.type() == engine::LightType::Directional; });
    }
    return cachedLight_;
}

// The reference holds only until the next new key, since adding a batch may move the others. The
// bounds check covers the empty list.
WorldBatch& WorldSnapshot::BatchFor(const std::string& key) {
    // Visuals of one kind are mostly made one after another: try the last batch first.
    if (lastBatch_ < batches_.size() && batches_[lastBatch_].key == key) return batches_[lastBatch_];
    for (std::size_t i = 0; i < batches_.size(); ++i) {
        if (batches_[i].key == key) {
            lastBatch_ = i;
            return batches_[i];
        }
    }
    lastBatch_ = batches_.size();
    batches_.push_back(WorldBatch{key, {}});
    return batches_.back();
}

void WorldSnapshot::Capture(const engine::Scene& scene, engine::Runtime& runtime) {
    // Clearing keeps the keys and the storage. It comes before the camera test, so a frame with
    // the camera off has no instances.
    for (WorldBatch& batch : batches_) batch.instances.clear();
    textureLimit_ = runtime.quality().masterTextureLimit;
    // The remainder is taken in double before narrowing: 7250.5 seconds becomes 50.5.
    time_ = static_cast<float>(std::fmod(runtime.time().time(), kHoverClockPeriod));

    const engine::Camera* camera = scene.mainCamera();
    cameraOn_ = camera != nullptr && camera->isActiveAndEnabled();
    // The matrices, position and light keep their values from the last frame with the camera on.
    if (!cameraOn_) return;
    view_ = camera->view();
    projection_ = camera->projection();
    cameraPosition_ = camera->transform().position();

    const engine::Light* light = FindLight(scene);
    hasLight_ = light != nullptr;
    light_ = WorldLight{};
    if (light != nullptr) {
        const glm::vec3 forward = light->transform().forward();
        // A zero forward vector can't be normalised, so the default direction stays.
        if (glm::dot(forward, forward) > 0.0f) light_.direction = glm::normalize(forward);
        light_.color = light->color();
        // A light that is switched off still counts as found, with zero intensity and no shadows,
        // so the default light doesn't replace it.
        light_.intensity = light->isActiveAndEnabled() ? light->intensity() : 0.0f;
        light_.shadows = light->isActiveAndEnabled() ? light->shadows() : engine::LightShadows::None;
        light_.shadowMapSize = light->shadowMapSize();
    }

    for (const engine::Visual* visual : scene.registry().visuals()) {
        if (!visual->enabled() || !visual->gameObject().activeInHierarchy()) continue;
        const PoseValues pose = CharacterPose::Of(visual->animator());
        BatchFor(visual->key()).instances.push_back(
            WorldInstance{visual->gameObject().transform().localToWorld(), visual->tint(), pose.limbs, pose.body});
    }
}

// Gives 0 both for an unknown key and for one with no instances this frame.
int WorldSnapshot::instanceCount(std::string_view key) const {
    for (const WorldBatch& batch : batches_) {
        if (batch.key == key) return static_cast<int>(batch.instances.size());
    }
    return 0;
}

int WorldSnapshot::totalInstances() const {
    int total = 0;
    for (const WorldBatch& batch : batches_) total += static_cast<int>(batch.instances.size());
    return total;
}

std::string WorldSnapshot::Dump() const {
    std::string text = cameraOn_ ? "camera on\n" : "camera off\n";
    char line[128];
    std::snprintf(line, sizeof line, "light %s shadows %s %d\n", hasLight_ ? "main" : "default",
                  ShadowName(light_.shadows), light_.shadowMapSize);
    text += line;
    std::snprintf(line, sizeof line, "texture limit %d\n", textureLimit_);
    text += line;
    for (const WorldBatch& batch : batches_) {
        if (batch.instances.empty()) continue;
        text += batch.key + " " + std::to_string(batch.instances.size()) + "\n";
    }
    return text;
}

}  // namespace platform
