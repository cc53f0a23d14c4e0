#pragma once
// The game's desktop window: an SDL2 window with an OpenGL context (3.3 core on the desktop,
// ES 3.0 where asked), the loader initialised, vsync where the driver offers it, and the
// fullscreen toggle. It knows its drawable size; it draws nothing and reads no events.
// Creating it fails with a WindowError when there is no display or no usable OpenGL.

#include <stdexcept>
#include <string>

#include <SDL.h>

namespace platform {

enum class GlProfile { Core33, Es30 };

struct WindowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct WindowSettings {
    std::string title = "Outpost";
    int width = 1280;
    int height = 720;
    bool hidden = false;  // tests draw without showing anything
    GlProfile profile = GlProfile::Core33;
    bool vsync = true;
};

class Window {
public:
    explicit Window(const WindowSettings& settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* handle() const { return window_; }
    GlProfile profile() const { return profile_; }
    // The shader header for this context: "#version 330 core" or "#version 300 es" with its
    // precision line.
    const char* shaderHeader() const;
    bool vsync() const { return vsync_; }

    int drawableWidth() const;
    int drawableHeight() const;
    void SetSize(int width, int height);
    void ToggleFullscreen();
    bool fullscreen() const;
    void Swap();

private:
    // The game's icon, drawn in code, for the window's title bar and the task switcher.
    void SetIcon();

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GlProfile profile_;
    bool vsync_ = false;
};

}  // namespace platform
