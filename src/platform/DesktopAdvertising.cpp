/*
 * Runs one video at a time as a small state machine whose state is the stored callback: Show sets
 * it, and the countdown in Update or a click in HandlePress ends it through End. Answers go
 * through the runtime's Post, so the callback does not run inside these calls.
 */
#include "platform/DesktopAdvertising.h"

#include <cmath>

#include "engine/Runtime.h"

namespace platform {

namespace {
// The close button's place: the top right corner of the logical screen.
constexpr glm::vec2 kCloseMin{1280.0f - 24.0f - 140.0f, 720.0f - 24.0f - 56.0f};
constexpr glm::vec2 kCloseSize{140.0f, 56.0f};
}  // namespace

DesktopAdvertising::DesktopAdvertising(engine::Runtime& runtime, double seconds) : runtime_(&runtime), seconds_(seconds) {}

void DesktopAdvertising::Initialize(const std::string& gameId, bool) { gameId_ = gameId; }

bool DesktopAdvertising::IsReady(const std::string&) const { return !showing(); }

void DesktopAdvertising::Show(const std::string&, std::function<void(engine::ShowResult)> done) {
    if (showing()) {
        runtime_->Post([done = std::move(done)] { done(engine::ShowResult::Failed); });
        return;
    }
    done_ = std::move(done);
    left_ = seconds_;
    // A press left over from the previous video must not count towards closing this one.
    closePressed_ = false;
}

void DesktopAdvertising::Update(double realSeconds) {
    if (!showing()) return;
    left_ -= realSeconds;
    if (left_ <= 0.0) End(engine::ShowResult::Finished);
}

bool DesktopAdvertising::HandlePress(glm::vec2 logical, bool released) {
    if (!showing()) return false;
    const bool onClose = CloseButton().Contains(logical);
    if (!released) {
        // A skip needs both press and release on the button; sliding off before letting go cancels
        // it.
        closePressed_ = onClose;
    } else if (closePressed_ && onClose) {
        End(engine::ShowResult::Skipped);
    }
    // Also true for the release that has just closed the overlay, so the game does not see that
    // one either.
    return true;
}

int DesktopAdvertising::secondsLeft() const { return showing() ? static_cast<int>(std::ceil(left_)) : 0; }

std::string DesktopAdvertising::countdownText() const { return std::to_string(secondsLeft()); }

engine::RectTransform::Rect DesktopAdvertising::CloseButton() {
    engine::RectTransform::Rect rect;
    rect.min = kCloseMin;
    rect.max = kCloseMin + kCloseSize;
    return rect;
}

void DesktopAdvertising::End(engine::ShowResult result) {
    auto done = std::move(done_);
    // A moved-from std::function has an unspecified value, so it is cleared explicitly: showing()
    // depends on it.
    done_ = nullptr;
    runtime_->Post([done = std::move(done), result] { done(result); });
}

}  // namespace platform
