/*
 * Holds at most one payment question and turns presses on it into an answer. Purchase stores the
 * request with its callback, HandlePress follows a press to its release, and End clears the state
 * and posts the result through the runtime. A filled done_ is what makes the question count as
 * showing, so it is set and emptied together with the question.
 */
#include "platform/DesktopPurchases.h"

#include "engine/Runtime.h"

namespace platform {

namespace {
// The question's panel at the centre of the screen, its two buttons along its bottom.
constexpr glm::vec2 kPanelSize{560.0f, 300.0f};
constexpr glm::vec2 kButtonSize{180.0f, 56.0f};
constexpr float kButtonGap = 40.0f;     // pixels between the two buttons
constexpr float kButtonMargin = 36.0f;  // pixels from the panel's bottom to the buttons'

engine::RectTransform::Rect Box(glm::vec2 min, glm::vec2 size) {
    engine::RectTransform::Rect rect;
    rect.min = min;
    rect.max = min + size;
    return rect;
}
}  // namespace

void DesktopPurchases::Purchase(const engine::PurchaseRequest& request,
                                std::function<void(engine::PurchaseResult)> done) {
    if (showing()) {
        runtime_->Post([done = std::move(done)] { done(engine::PurchaseResult::Failed); });
        return;
    }
    request_ = request;
    done_ = std::move(done);
    pressed_.reset();
}

bool DesktopPurchases::HandlePress(glm::vec2 logical, bool released) {
    if (!showing()) return false;
    const std::optional<Choice> at = ChoiceAt(logical);
    if (!released) {
        // A press beside both buttons stores an empty choice, so sliding onto a button and
        // releasing there answers nothing.
        pressed_ = at;
    } else if (pressed_ && pressed_ == at) {
        End(*at == Choice::Pay ? engine::PurchaseResult::Purchased : engine::PurchaseResult::Cancelled);
    }
    return true;
}

std::optional<DesktopPurchases::Choice> DesktopPurchases::ChoiceAt(glm::vec2 logical) const {
    if (PayButton().Contains(logical)) return Choice::Pay;
    if (CancelButton().Contains(logical)) return Choice::Cancel;
    return std::nullopt;
}

engine::RectTransform::Rect DesktopPurchases::Panel() {
    return Box(glm::vec2(640.0f, 360.0f) - kPanelSize * 0.5f, kPanelSize);
}

engine::RectTransform::Rect DesktopPurchases::PayButton() {
    const engine::RectTransform::Rect panel = Panel();
    // Pay spans x 440 to 620 and Cancel 660 to 840, both y 246 to 302, so the pair is centred on
    // 640.
    return Box({640.0f - kButtonGap * 0.5f - kButtonSize.x, panel.min.y + kButtonMargin}, kButtonSize);
}

engine::RectTransform::Rect DesktopPurchases::CancelButton() {
    const engine::RectTransform::Rect panel = Panel();
    return Box({640.0f + kButtonGap * 0.5f, panel.min.y + kButtonMargin}, kButtonSize);
}

void DesktopPurchases::End(engine::PurchaseResult result) {
    auto done = std::move(done_);
    // A moved-from std::function may hold anything, so it is emptied by hand for showing() to turn
    // false.
    done_ = nullptr;
    pressed_.reset();
    runtime_->Post([done = std::move(done), result] { done(result); });
}

}  // namespace platform
