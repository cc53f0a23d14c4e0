#pragma once
// The rewarded video on the desktop, where no advertising network runs: showing a placement
// covers the whole window with an overlay "광고" and a countdown; when the countdown ends the
// video counts as watched to the end (Finished), and the overlay's close button ends it early
// (Skipped). The answer reaches the game at the start of a later frame, as a real service's
// would. While the overlay shows it takes every press. It keeps the overlay's state and
// layout; the window loop draws it.

#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/Advertising.h"
#include "engine/RectTransform.h"

namespace engine {
class Runtime;
}

namespace platform {

class DesktopAdvertising : public engine::AdvertisingService {
public:
    static constexpr double kDefaultSeconds = 5.0;  // real seconds a video lasts
    static constexpr const char* kTitle = "광고";
    static constexpr const char* kCloseCaption = "닫기";

    DesktopAdvertising(engine::Runtime& runtime, double seconds = kDefaultSeconds);

    void Initialize(const std::string& gameId, bool testMode) override;
    bool IsReady(const std::string& placementId) const override;
    // A second show while one runs fails at once: one video at a time.
    void Show(const std::string& placementId, std::function<void(engine::ShowResult)> done) override;

    // Counts the video down by the real time of one frame.
    void Update(double realSeconds);
    // A press (or its release) at a logical point: true while the overlay shows, so the game
    // under it never sees it. A release on the close button skips the video.
    bool HandlePress(glm::vec2 logical, bool released);

    bool showing() const { return static_cast<bool>(done_); }
    // Whole seconds left, rounded up, as the countdown shows them.
    int secondsLeft() const;
    // The countdown's text ("5", "4", …).
    std::string countdownText() const;
    const std::string& gameId() const { return gameId_; }
    // The close button, in logical pixels of the 1280×720 screen.
    static engine::RectTransform::Rect CloseButton();

private:
    void End(engine::ShowResult result);

    engine::Runtime* runtime_;
    double seconds_;
    double left_ = 0.0;
    std::function<void(engine::ShowResult)> done_;
    bool closePressed_ = false;
    std::string gameId_;
};

}  // namespace platform
