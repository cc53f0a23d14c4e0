/*
 * Opens a 320×180 test window for each of the two GL profiles, clears it to green, reads the
 * pixels back and checks which kind of context it got.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/GlTestWindow.h"

namespace {

using testing_support::GlTestWindow;

TEST(WindowTest, CoreAndEsContextsClearTheirBuffer) {
    for (platform::GlProfile profile : {platform::GlProfile::Core33, platform::GlProfile::Es30}) {
        GlTestWindow test(profile, 320, 180);
        EXPECT_EQ(test.window().drawableWidth(), 320);
        EXPECT_EQ(test.window().drawableHeight(), 180);
        glViewport(0, 0, 320, 180);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        const auto pixels = test.ReadPixels();
        EXPECT_EQ(pixels[0], 0);
        EXPECT_EQ(pixels[1], 255);
        const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        // Compared both ways: the ES context must name itself so, and the core one must not.
        EXPECT_EQ(version.find("OpenGL ES") != std::string::npos, profile == platform::GlProfile::Es30) << version;
    }
}

}  // namespace
