#pragma once
// A hidden 1280×720 window with an OpenGL context for the front end's tests. The test program
// runs under SDL's offscreen video driver (Mesa's software renderer through EGL), so no display
// is needed; the frame buffer is read back with ReadPixels.

#include <cstdint>
#include <vector>

#include <glad/gl.h>

#include "platform/Window.h"

namespace testing_support {

class GlTestWindow {
public:
    explicit GlTestWindow(platform::GlProfile profile = platform::GlProfile::Core33, int width = 1280, int height = 720)
        : window_(Settings(profile, width, height)) {}

    platform::Window& window() { return window_; }

    // RGBA bytes of the back buffer, rows from the bottom.
    std::vector<std::uint8_t> ReadPixels() const {
        const int w = window_.drawableWidth();
        const int h = window_.drawableHeight();
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

private:
    static platform::WindowSettings Settings(platform::GlProfile profile, int width, int height) {
        platform::WindowSettings settings;
        settings.hidden = true;
        settings.vsync = false;
        settings.profile = profile;
        settings.width = width;
        settings.height = height;
        return settings;
    }

    platform::Window window_;
};

}  // namespace testing_support
