/*
 * Searches the current scene afresh for its main light on each call, and maps shadow resolutions
 * to texel sizes.
 */
#include "engine/Light.h"

#include "engine/Scene.h"

namespace engine {

Light* Light::main() {
    if (!Scene::HasCurrent()) return nullptr;
    return Scene::Current().FindComponent<Light>(
        [](const Light& light) { return light.type() == LightType::Directional; });
}

int Light::ShadowMapSize(ShadowResolution resolution) {
    switch (resolution) {
        case ShadowResolution::Low: return 512;
        case ShadowResolution::Medium: return 1024;
        case ShadowResolution::High: return 2048;
        case ShadowResolution::VeryHigh: return 4096;
    }
    // A value outside the enumerators gets the Medium size.
    return 1024;
}

}  // namespace engine
