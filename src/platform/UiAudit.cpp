/*
 * Checks a captured frame in two passes that append to one list of messages. The first goes
 * through the draw list, holds the visible part of each named item against the screen and lays out
 * labels again to look for an ellipsis. The second walks the objects under each drawn canvas and
 * probes the buttons through the hit test. The list is a snapshot while the second pass reads the
 * live scene, so the two agree only if the scene has not changed since the capture.
 */
#include "platform/UiAudit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "platform/UiCanvasOrder.h"
#include "platform/UiDrawList.h"

namespace platform {

namespace {

constexpr engine::RectTransform::Rect kScreen{{0.0f, 0.0f}, {1280.0f, 720.0f}};
constexpr float kSlack = 0.5f;  // logical pixels an edge may stand past the screen's (rounding)
constexpr float kProbeInset = 0.1f;  // of the button's size, from its edges

// The slack widens the box on all four sides: against the screen, a right edge at 1280.4 still
// counts as inside and one at 1280.6 does not.
bool Inside(const engine::RectTransform::Rect& rect, const engine::RectTransform::Rect& box) {
    return rect.min.x >= box.min.x - kSlack && rect.min.y >= box.min.y - kSlack && rect.max.x <= box.max.x + kSlack &&
           rect.max.y <= box.max.y + kSlack;
}

// Rectangles that do not meet give a result whose min passes its max on some axis, which Check
// tests for before using it.
engine::RectTransform::Rect Overlap(const engine::RectTransform::Rect& a, const engine::RectTransform::Rect& b) {
    return {glm::max(a.min, b.min), glm::min(a.max, b.max)};
}

}  // namespace

UiAudit::UiAudit(FontFiles fonts) : layout_(std::move(fonts)) {}

std::vector<std::string> UiAudit::Check(const engine::Scene& scene, const UiDrawList& list) {
    std::vector<std::string> faults;
    for (int i = 0; i < list.size(); ++i) {
        const UiDrawList::Item& item = list[i];
        if (item.name.empty()) continue;  // a damage number
        const engine::RectTransform::Rect shown = item.clipped ? Overlap(item.rect, item.clip) : item.rect;
        if (shown.min.x >= shown.max.x || shown.min.y >= shown.max.y) continue;
        if (!Inside(shown, kScreen)) faults.push_back("off the screen: " + item.name);
        if (item.kind != UiDrawList::Item::Kind::Text || item.text.empty()) continue;
        // The fit uses the item's full rectangle, not the clipped part, since scrolling a label
        // half out of view does not change its layout.
        TextRequest request;
        request.text = item.text;
        request.pixelSize = std::max(1, static_cast<int>(std::lround(item.fontSize)));
        request.bold = item.bold;
        // Rounded down, so a box 199.8 wide is tried as 199; a box under one pixel is raised to 1.
        request.boxWidth = std::max(1, static_cast<int>(std::floor(item.rect.size().x)));
        request.boxHeight = std::max(1, static_cast<int>(std::floor(item.rect.size().y)));
        layout_.Fit(request);
        const auto& lines = layout_.lines();
        if (std::any_of(lines.begin(), lines.end(), [](const TextLayout::Line& line) { return line.ellipsis; })) {
            faults.push_back("cut: " + item.name + " \"" + item.text + "\"");
        }
    }
    std::vector<engine::Canvas*> canvases;
    UiCanvasOrder::Collect(scene, canvases);
    // A button is checked where it is wholly in view: on a canvas, or inside the window of each
    // scroll view around it.
    constexpr engine::RectTransform::Rect kAnywhere{{-1e9f, -1e9f}, {1e9f, 1e9f}};
    for (const engine::Canvas* canvas : canvases) CheckButtons(scene, canvas->gameObject(), kAnywhere, faults);
    return faults;
}

void UiAudit::CheckButtons(const engine::Scene& scene, const engine::GameObject& object,
                           const engine::RectTransform::Rect& window, std::vector<std::string>& faults) {
    if (!object.activeInHierarchy()) return;
    const auto* rect = object.GetComponent<engine::RectTransform>();
    const auto* button = object.GetComponent<engine::Button>();
    if (button != nullptr && button->enabled() && rect != nullptr && Inside(rect->screenRect(), window)) {
        const engine::RectTransform::Rect box = rect->screenRect();
        int reached = 0;
        int probes = 0;
        // The steps 0, 0.5 and 1 land at 0.1, 0.5 and 0.9 of the size: a button from x = 100 to
        // 300 is probed at 120, 200 and 280. The division needs at least two probes across.
        for (int across = 0; across < kProbesAcross; ++across) {
            for (int up = 0; up < kProbesAcross; ++up) {
                const glm::vec2 step(static_cast<float>(across) / (kProbesAcross - 1),
                                     static_cast<float>(up) / (kProbesAcross - 1));
                const glm::vec2 point =
                    box.min + box.size() * (kProbeInset + step * (1.0f - 2.0f * kProbeInset));
                ++probes;
                if (hits_.TopmostAt(scene, point) == &object) ++reached;
            }
        }
        // Zero hits means the button is hidden and passes without a message; 1 to 8 of the 9 means
        // something takes part of it.
        if (reached > 0 && !Inside(box, kScreen)) faults.push_back("off the screen: " + object.name());
        if (reached > 0 && reached < probes) faults.push_back("covered: " + object.name());
    }
    const auto* view = object.GetComponent<engine::ScrollView>();
    const engine::RectTransform::Rect inner =
        view != nullptr && view->enabled() && rect != nullptr ? Overlap(window, rect->screenRect()) : window;
    for (const engine::Transform* child : object.transform().children()) {
        const engine::GameObject& childObject = child->gameObject();
        // A child with its own canvas is in Check's list if drawn, so descending here would check
        // its buttons twice.
        if (!UiCanvasOrder::StartsLayer(childObject)) CheckButtons(scene, childObject, inner, faults);
    }
}

}  // namespace platform
