#include "platform/Viewport.h"

#include <gtest/gtest.h>

namespace {

using platform::Viewport;

TEST(ViewportTest, LetterboxesToTheLogicalAspect) {
    struct Case {
        int width, height;
        Viewport expected;
    };
    const Case cases[] = {
        {1280, 720, {0, 0, 1280, 720}},
        {1920, 1080, {0, 0, 1920, 1080}},
        {1280, 1024, {0, 152, 1280, 720}},  // bars above and below
        {2000, 720, {360, 0, 1280, 720}},   // bars left and right
        {640, 480, {0, 60, 640, 360}},
    };
    for (const Case& c : cases) {
        const Viewport v = Viewport::Fit(c.width, c.height, 1280, 720);
        EXPECT_EQ(v.x, c.expected.x) << c.width << "x" << c.height;
        EXPECT_EQ(v.y, c.expected.y) << c.width << "x" << c.height;
        EXPECT_EQ(v.width, c.expected.width) << c.width << "x" << c.height;
        EXPECT_EQ(v.height, c.expected.height) << c.width << "x" << c.height;
    }
}

TEST(ViewportTest, MapsWindowPointsToLogicalPointsWithTheOriginBottomLeft) {
    // 1280×1024: a 152-pixel bar above and below the picture.
    const Viewport v = Viewport::Fit(1280, 1024, 1280, 720);
    EXPECT_EQ(v.ToLogical({0.0f, 152.0f}, 1024), glm::vec2(0.0f, 720.0f));     // top left of the picture
    EXPECT_EQ(v.ToLogical({1280.0f, 872.0f}, 1024), glm::vec2(1280.0f, 0.0f)); // bottom right
    EXPECT_FALSE(v.ContainsLogical(v.ToLogical({10.0f, 20.0f}, 1024)));      // in the top bar
    // Half size: every window pixel is two logical pixels.
    const Viewport half = Viewport::Fit(640, 360, 1280, 720);
    EXPECT_EQ(half.ToLogical({320.0f, 90.0f}, 360), glm::vec2(640.0f, 540.0f));
}

}  // namespace
