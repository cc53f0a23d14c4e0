#include "engine/Light.h"

#include <algorithm>
#include <vector>

#include "engine/Scene.h"

namespace engine {

namespace {

// Every attached light in attach order. A light leaves when its object is destroyed or its
// scene ends, so no entry outlives its light.
std::vector<Light*>& AttachedLights() {
    static std::vector<Light*> lights;
    return lights;
}

}  // namespace

Light* Light::main() {
    if (!Scene::HasCurrent()) return nullptr;
    const Scene* current = &Scene::Current();
    for (Light* light : AttachedLights()) {
        if (&light->scene() == current && light->type() == LightType::Directional) return light;
    }
    return nullptr;
}

int Light::ShadowMapSize(ShadowResolution resolution) {
    switch (resolution) {
        case ShadowResolution::Low: return 512;
        case ShadowResolution::Medium: return 1024;
        case ShadowResolution::High: return 2048;
        case ShadowResolution::VeryHigh: return 4096;
    }
    return 1024;
}

void Light::OnAttached() { AttachedLights().push_back(this); }

void Light::OnDetaching() {
    auto& lights = AttachedLights();
    lights.erase(std::remove(lights.begin(), lights.end(), this), lights.end());
}

}  // namespace engine
