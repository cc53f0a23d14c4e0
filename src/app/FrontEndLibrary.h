#pragma once
// Opens the window through the window's library (the SDL window, the OpenGL renderer, the sound
// player and everything they bring), so that only a run that shows a window pays for loading
// them (ProgramLibrary), and tells whether there is a display to open one on.

#include <memory>

#include "app/ScreenFrontEnd.h"

namespace engine {
class Runtime;
}  // namespace engine

namespace platform {
struct FrontEndSettings;
}  // namespace platform

class FrontEndLibrary {
public:
    static constexpr const char* kFileName = "outpost-frontend.so";
    // The library's entry point, by name and type: it throws std::runtime_error when the window
    // cannot open.
    static constexpr const char* kEntryPoint = "OutpostOpenScreen";
    using Entry = ScreenFrontEnd* (*)(engine::Runtime& runtime, const platform::FrontEndSettings& settings);

    // A display the game can open a window on: X11 or Wayland, or SDL's offscreen driver
    // chosen through SDL_VIDEODRIVER. It only reads the environment and loads nothing.
    static bool DisplayAvailable();

    // The window, opened through the library. Throws std::runtime_error naming the library when
    // it cannot be found or loaded, and the front end's own error when the window cannot open.
    static std::unique_ptr<ScreenFrontEnd> Open(engine::Runtime& runtime, const platform::FrontEndSettings& settings);
};
