/*
 * Checks how a Camera turns world points into screen pixels plus a depth, and which camera counts
 * as the main one. Each test builds its own View, a runtime with one scene, one camera and a 1280
 * by 720 screen. Expected pixels are worked out from the field of view and the screen size, with
 * the depth measured along the camera's view direction.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/glm.hpp>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/MathUtil.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

namespace {

using engine::Camera;

struct View {
    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("test");
    Camera& camera = scene.CreateObject("camera").AddComponent<Camera>();

    // Runs after the camera member is made, so the camera has to take up a screen size set later
    // than itself.
    View() { runtime.screen() = {1280, 720}; }
};

TEST(CameraTest, PointsMapToScreenPixelsFromTheBottomLeft) {
    View view;
    // Placed and turned to look along world +x: screen right is world -z, screen up is world +y.
    view.camera.transform().SetPosition({1, 2, 3});
    view.camera.transform().SetRotation(engine::LookRotation({1, 0, 0}));
    // Half the height seen at distance 10, since the field of view is the vertical angle. The
    // width follows from the aspect ratio, 1280 / 720. A point halfHeight above the axis therefore
    // lands on y = 720, and one halfWidth towards -z on x = 1280.
    const float halfHeight = 10.0f * std::tan(glm::radians(view.camera.fieldOfView()) * 0.5f);
    const float halfWidth = halfHeight * 1280.0f / 720.0f;
    const struct {
        const char* name;
        glm::vec3 world;
        glm::vec3 screen;
    } cases[] = {
        {"straight ahead", {11, 2, 3}, {640, 360, 10}},
        {"top edge", {11, 2 + halfHeight, 3}, {640, 720, 10}},
        {"bottom left corner", {11, 2 - halfHeight, 3 + halfWidth}, {0, 0, 10}},
        {"right edge", {11, 2, 3 - halfWidth}, {1280, 360, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 screen = view.camera.WorldToScreenPoint(c.world);
        EXPECT_NEAR(screen.x, c.screen.x, 1e-2f);
        EXPECT_NEAR(screen.y, c.screen.y, 1e-2f);
        EXPECT_NEAR(screen.z, c.screen.z, 1e-4f);
    }
}

TEST(CameraTest, PointBehindTheCameraHasNegativeDepth) {
    View view;
    // The camera stands at the origin looking along +z, so z = -4 is 4 units behind it.
    EXPECT_NEAR(view.camera.WorldToScreenPoint({0.5f, 0, -4}).z, -4.0f, 1e-5f);
    // On the camera plane itself the point stays finite.
    const glm::vec3 onPlane = view.camera.WorldToScreenPoint({1, 0, 0});
    EXPECT_TRUE(std::isfinite(onPlane.x) && std::isfinite(onPlane.y));
}

// The camera keeps its matrices between calls: every change they depend on must show at once.
TEST(CameraTest, MappingFollowsEveryMoveTurnSettingAndScreenChange) {
    View view;
    engine::GameObject& rig = view.scene.CreateObject("rig");
    view.camera.gameObject().SetParent(&rig, false);
    auto expectScreen = [&](const Camera& camera, glm::vec3 world, glm::vec3 expected) {
        const glm::vec3 screen = camera.WorldToScreenPoint(world);
        EXPECT_NEAR(screen.x, expected.x, 1e-2f);
        EXPECT_NEAR(screen.y, expected.y, 1e-2f);
        EXPECT_NEAR(screen.z, expected.z, 1e-4f);
    };
    {
        SCOPED_TRACE("at the origin, looking along +z");
        expectScreen(view.camera, {0, 0, 10}, {640, 360, 10});
    }
    {
        SCOPED_TRACE("the parent moved 4 forward");
        // The camera is carried by its parent, so the point at z = 10 is now 10 - 4 = 6 away.
        rig.transform().SetPosition({0, 0, 4});
        expectScreen(view.camera, {0, 0, 10}, {640, 360, 6});
    }
    {
        SCOPED_TRACE("the parent turned to look along +x");
        rig.transform().SetRotation(engine::LookRotation({1, 0, 0}));
        // The camera stands at (0, 0, 4) and looks along +x, so this point is 10 straight ahead
        // and back in the screen's centre.
        expectScreen(view.camera, {10, 0, 4}, {640, 360, 10});
    }
    {
        SCOPED_TRACE("a smaller screen");
        view.runtime.screen() = {640, 360};
        expectScreen(view.camera, {10, 0, 4}, {320, 180, 10});
    }
    {
        SCOPED_TRACE("a 90 degree field of view: the top edge is as high as the point is far");
        view.camera.SetFieldOfView(90.0f);
        // Half of 90 degrees has a tangent of 1: at depth 10 the view reaches 10 up, which puts
        // the point on the top edge, y = 360.
        expectScreen(view.camera, {10, 10, 4}, {320, 360, 10});
    }
    {
        SCOPED_TRACE("a copy on an object of its own maps from where that object stands");
        // The copy gets the origin and no turn (w comes first). With matrices carried over from
        // the template it would still map from (0, 0, 4) along +x and miss the centre.
        engine::GameObject& copy = view.scene.Instantiate(view.camera.gameObject(), {0, 0, 0}, {1, 0, 0, 0});
        expectScreen(*copy.GetComponent<Camera>(), {0, 0, 10}, {320, 180, 10});
    }
}

TEST(CameraTest, FirstCameraBecomesTheMainCameraUntilItIsDestroyed) {
    View view;
    Camera& second = view.scene.CreateObject("second").AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), &view.camera);
    view.scene.Destroy(view.camera.gameObject());
    view.scene.Begin();
    view.runtime.Frame(1.0f / 60.0f);
    // The second camera does not move up by itself; the scene has to be told with SetMainCamera.
    EXPECT_EQ(Camera::main(), nullptr);
    view.scene.SetMainCamera(&second);
    EXPECT_EQ(Camera::main(), &second);
}

}  // namespace
