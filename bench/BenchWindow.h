#pragma once
// What the drawing benches share: the hidden 1280×720 window they draw into (no vsync, so a
// frame lasts as long as its work) and the clock they time with.

#include <chrono>

#include "platform/Window.h"

namespace bench {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline platform::WindowSettings HiddenWindow() {
    platform::WindowSettings settings;
    settings.hidden = true;
    settings.vsync = false;
    settings.width = kWidth;
    settings.height = kHeight;
    return settings;
}

}  // namespace bench
