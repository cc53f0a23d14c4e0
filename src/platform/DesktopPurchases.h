#pragma once
// Premium purchases on the desktop, where no store runs: a purchase covers the window with a
// payment question ("결제하시겠습니까?") naming the offer and its price, and two buttons: 결제
// pays (Purchased), 취소 cancels (Cancelled). No money moves. The answer reaches the game at the
// start of a later frame, as a real store's would; a second purchase while one is asked fails
// at once. While the question shows it takes every press. It keeps the question's state and
// layout; the front end draws it.

#include <functional>
#include <optional>

#include <glm/glm.hpp>

#include "engine/PurchaseService.h"
#include "engine/RectTransform.h"

namespace engine {
class Runtime;
}

namespace platform {

class DesktopPurchases : public engine::PurchaseService {
public:
    static constexpr const char* kQuestion = "결제하시겠습니까?";
    static constexpr const char* kPayCaption = "결제";
    static constexpr const char* kCancelCaption = "취소";

    explicit DesktopPurchases(engine::Runtime& runtime) : runtime_(&runtime) {}

    void Purchase(const engine::PurchaseRequest& request, std::function<void(engine::PurchaseResult)> done) override;

    // A press (or its release) at a logical point: true while the question shows, so the game
    // under it never sees it. A press and a release on one button answer with it.
    bool HandlePress(glm::vec2 logical, bool released);

    bool showing() const { return static_cast<bool>(done_); }
    // The purchase being asked about (while showing).
    const engine::PurchaseRequest& request() const { return request_; }

    // The question's panel and its buttons, in logical pixels of the 1280×720 screen.
    static engine::RectTransform::Rect Panel();
    static engine::RectTransform::Rect PayButton();
    static engine::RectTransform::Rect CancelButton();

private:
    enum class Choice { Pay, Cancel };
    std::optional<Choice> ChoiceAt(glm::vec2 logical) const;
    void End(engine::PurchaseResult result);

    engine::Runtime* runtime_;
    engine::PurchaseRequest request_;
    std::function<void(engine::PurchaseResult)> done_;
    std::optional<Choice> pressed_;
};

}  // namespace platform
