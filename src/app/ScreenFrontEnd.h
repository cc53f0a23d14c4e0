#pragma once
// The window of a run as the program drives it: what crosses the window before and after each
// frame, the drawn picture and the look over the interface that the gallery asks for. It is
// made by the front-end library, which the program loads only for a run that shows a window,
// so a headless run never loads SDL, its sound codecs or the GL drivers. It plays no frame:
// the frames are the runner's.

#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class Scene;
}  // namespace engine

class ScreenFrontEnd {
public:
    virtual ~ScreenFrontEnd() = default;

    // Before a frame: the window's events, the input, the device and the overlay.
    virtual void BeforeFrame(double realSeconds) = 0;
    // After a frame: draws it, plays its sounds and shows it.
    virtual void Present() = 0;
    // Waits out the rest of the frame at the target rate and answers the real seconds since
    // the last call.
    virtual double Pace() = 0;
    // Draws the current scene without showing it.
    virtual void Draw() = 0;
    // Writes what the last Draw drew to `file` as a PNG; false with `error` when it cannot.
    virtual bool WritePicture(const std::filesystem::path& file, std::string& error) const = 0;
    // The faults a careful player would meet in the interface the last Draw drew from `scene`:
    // cut texts, elements off the screen, buttons out of reach.
    virtual std::vector<std::string> Audit(const engine::Scene& scene) = 0;
};
