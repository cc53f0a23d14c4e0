/*
 * Checks which light the engine treats as the main one and how large a shadow map each resolution
 * gets. The main light is looked up through a static call that depends on the current scene, so
 * creating another scene changes the answer.
 */
#include <gtest/gtest.h>

#include "engine/Light.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

namespace {

using engine::Light;
using engine::ShadowResolution;

TEST(LightTest, MainLightIsTheFirstDirectionalLightOfTheCurrentScene) {
    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("test");
    EXPECT_EQ(Light::main(), nullptr);
    Light& lamp = scene.CreateObject("lamp").AddComponent<Light>();
    // Made first but not directional, so it is passed over. The sun and moon keep the default
    // type, which is directional.
    lamp.SetType(engine::LightType::Point);
    Light& sun = scene.CreateObject("sun").AddComponent<Light>();
    Light& moon = scene.CreateObject("moon").AddComponent<Light>();
    EXPECT_EQ(Light::main(), &sun);
    scene.Destroy(sun.gameObject());
    scene.Begin();
    runtime.Frame(1.0f / 60.0f);
    // The next directional light takes over without being named.
    EXPECT_EQ(Light::main(), &moon);

    runtime.CreateScene("next");
    EXPECT_EQ(Light::main(), nullptr);
}

TEST(LightTest, ShadowMapSizeDoublesWithEachResolution) {
    EXPECT_EQ(Light::ShadowMapSize(ShadowResolution::Low), 512);
    EXPECT_EQ(Light::ShadowMapSize(ShadowResolution::Medium), 1024);
    EXPECT_EQ(Light::ShadowMapSize(ShadowResolution::High), 2048);
    EXPECT_EQ(Light::ShadowMapSize(ShadowResolution::VeryHigh), 4096);
}

}  // namespace
