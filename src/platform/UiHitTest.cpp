/*
 * Searches canvases from last to first, and each object tree children before parent, until one
 * element takes or swallows the press. TopmostAt runs that walk and returns the deciding element;
 * ButtonAt runs the same walk and then reads the button it left in hit_. Each query overwrites
 * canvases_, hit_ and decider_, so hit_ describes the latest walk only.
 */
#include "platform/UiHitTest.h"

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "platform/UiCanvasOrder.h"

namespace platform {

engine::Button* UiHitTest::ButtonAt(const engine::Scene& scene, glm::vec2 logicalPoint) {
    TopmostAt(scene, logicalPoint);
    return hit_;
}

const engine::GameObject* UiHitTest::TopmostAt(const engine::Scene& scene, glm::vec2 logicalPoint) {
    UiCanvasOrder::Collect(scene, canvases_);
    hit_ = nullptr;
    decider_ = nullptr;
    for (auto it = canvases_.rbegin(); it != canvases_.rend(); ++it) {
        if (Visit((*it)->gameObject(), logicalPoint, false) != Outcome::Continue) break;
    }
    return decider_;
}

UiHitTest::Outcome UiHitTest::Visit(const engine::GameObject& object, glm::vec2 point, bool insideButton) {
    if (!object.activeInHierarchy()) return Outcome::Continue;
    engine::Button* button = object.GetComponent<engine::Button>();
    const auto* rect = object.GetComponent<engine::RectTransform>();
    const auto* view = object.GetComponent<engine::ScrollView>();
    // A scroll view's content is only there inside its window: rows scrolled out are not drawn.
    const bool masked = view != nullptr && view->enabled() && rect != nullptr && !rect->screenRect().Contains(point);
    const auto& children = object.transform().children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const engine::GameObject& child = (*it)->gameObject();
        if (masked || UiCanvasOrder::StartsLayer(child)) continue;
        const Outcome outcome = Visit(child, point, insideButton || button != nullptr);
        if (outcome != Outcome::Continue) return outcome;
    }
    // Tested after the children, so a child that sticks out of its parent's rectangle can still
    // take the press.
    if (rect == nullptr || !rect->screenRect().Contains(point)) return Outcome::Continue;
    if (button != nullptr) {
        decider_ = &object;
        // decider_ is already set here, so TopmostAt reports a greyed button while ButtonAt
        // returns null.
        if (!button->interactable() || !button->enabled()) return Outcome::Blocked;
        hit_ = button;
        return Outcome::Hit;
    }
    // An image within a button lets the walk climb back to the button, whose own rectangle then
    // decides.
    if (insideButton) return Outcome::Continue;
    const auto* image = object.GetComponent<engine::Image>();
    if (image != nullptr && image->enabled() && image->blocksPresses() && image->color().a > 0.0f) {
        decider_ = &object;
        return Outcome::Blocked;
    }
    return Outcome::Continue;
}

}  // namespace platform
