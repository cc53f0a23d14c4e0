#pragma once
// The game on the desktop: the window, and everything that crosses it each frame. Before a
// frame it reads the window's events into the game's input, the device's facts and the
// advertising overlay's clock; after the frame it takes a snapshot of the scene, draws the
// battle field in 3D with the interface over it (and the advertising or payment overlay over
// all), starts and stops
// the sounds, shows the picture and waits out the rest of the frame at the target rate. It
// only reads the scene; the frames themselves are the caller's (the runner's) business.

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/AudioPlayer.h"
#include "platform/DesktopAdvertising.h"
#include "platform/DesktopDevice.h"
#include "platform/DesktopPurchases.h"
#include "platform/InputPump.h"
#include "platform/Screenshot.h"
#include "platform/Viewport.h"
#include "platform/Window.h"

namespace engine {
class Runtime;
}

namespace platform {

class UiDrawList;
class UiRenderer;
class WorldRenderer;
class WorldSnapshot;

struct FrontEndSettings {
    WindowSettings window;
    bool sound = true;
    ClipLengths clips;                 // every sound the game plays, with its length
    std::uint64_t soundSeed = 1;       // the sound bank's
    // The desktop's advertising overlay replaces the runtime's service; without it the
    // runtime keeps its own (scripted runs).
    bool advertising = true;
    double advertisingSeconds = DesktopAdvertising::kDefaultSeconds;
    // The desktop's payment question replaces the runtime's store of premium purchases; without
    // it the runtime keeps its own, which pays at once (scripted runs).
    bool purchases = true;
    // The keys and the on-screen stick steer the player (off while a bot steers).
    bool steering = true;
};

class DesktopFrontEnd {
public:
    DesktopFrontEnd(engine::Runtime& runtime, const FrontEndSettings& settings);
    ~DesktopFrontEnd();
    DesktopFrontEnd(const DesktopFrontEnd&) = delete;
    DesktopFrontEnd& operator=(const DesktopFrontEnd&) = delete;

    // Before a frame: events, input, device and overlay. Closing the window asks the device to
    // quit, as the game's own quit does.
    void BeforeFrame(double realSeconds);
    // After a frame: draws it, plays its sounds and shows it.
    void Present();
    // Draws the current scene into the back buffer without showing it.
    void Draw();
    // The back buffer as a picture (after Draw).
    Picture ReadPicture() const;
    // The interface as the last Draw captured it.
    const UiDrawList& drawList() const { return *interface_; }
    // Waits until the frame has lasted the target rate's period (from QualitySettings; vsync
    // where the driver offers it does most of the waiting) and answers the real seconds since
    // the last call.
    double Pace();

    Window& window() { return *window_; }
    InputPump& input() { return *input_; }
    const Viewport& viewport() const { return viewport_; }
    // Handles one event as if it came from the window (tests).
    void Inject(const SDL_Event& event);
    // The draw calls of the last frame, 3D and interface together.
    int drawCalls() const;

private:
    // The letterboxed place of the logical screen in the window's drawable as it is now (it
    // changes with a resize or fullscreen).
    void FitViewport();
    ScreenMapping Mapping() const;
    void DrawOverlay();
    void DrawAdvertising();
    void DrawPurchase();

    engine::Runtime* runtime_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<WorldSnapshot> world_;
    std::unique_ptr<WorldRenderer> worldRenderer_;
    std::unique_ptr<UiDrawList> interface_;
    std::unique_ptr<UiRenderer> interfaceRenderer_;
    std::unique_ptr<AudioPlayer> audio_;
    std::unique_ptr<InputPump> input_;
    std::unique_ptr<DesktopDevice> device_;
    DesktopAdvertising* advertising_ = nullptr;  // owned by the runtime
    DesktopPurchases* purchases_ = nullptr;      // owned by the runtime
    Viewport viewport_;
    std::uint64_t lastPace_ = 0;  // performance counter at the last Pace
};

}  // namespace platform
