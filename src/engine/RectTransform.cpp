/*
 * Computes where a UI element lies on the screen from its anchors, pivot, offset and size, anew at
 * each query. Resolve gets the parent's rectangle and mapping from ParentFrame, which calls
 * Resolve on the parent element in turn, until an element without one starts from the screen
 * itself. Only the parent lookup is cached, so the setters have nothing to invalidate.
 */
#include "engine/RectTransform.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

namespace engine {

bool RectTransform::Rect::Contains(glm::vec2 point) const {
    if (max.x <= min.x || max.y <= min.y) return false;
    return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
}

const RectTransform* RectTransform::ParentElement() const {
    const GameObject& own = gameObject();
    const std::uint64_t version = own.scene().hierarchyVersion();
    // A null answer is cached too, so a top element does not walk its ancestors on every query.
    if (parentElementVersion_ == version && parentElementOf_ == &own) return parentElement_;
    parentElement_ = nullptr;
    for (GameObject* ancestor = own.parent(); ancestor != nullptr; ancestor = ancestor->parent()) {
        if (const auto* parent = ancestor->GetComponent<RectTransform>()) {
            parentElement_ = parent;
            break;
        }
    }
    parentElementOf_ = &own;
    parentElementVersion_ = version;
    return parentElement_;
}

void RectTransform::ParentFrame(Rect& parentRect, ScreenMapping& parentMapping) const {
    if (const RectTransform* parent = ParentElement()) {
        parent->Resolve(parentRect, parentMapping);
        return;
    }
    const ScreenSize& screen = Runtime::Get().screen();
    parentRect.min = glm::vec2(0.0f);
    parentRect.max = glm::vec2(static_cast<float>(screen.width), static_cast<float>(screen.height));
    parentMapping = ScreenMapping{};
}

// Picks the point between the two anchors at the pivot's fraction. With a parent from -50 to 50,
// anchors 0 and 1 and a pivot of 0.25, low is -50, high is 50 and the result is -25.
glm::vec2 RectTransform::AnchorReference(const Rect& parentRect) const {
    const glm::vec2 low = parentRect.min + anchorMin_ * parentRect.size();
    const glm::vec2 high = parentRect.min + anchorMax_ * parentRect.size();
    return low + (high - low) * pivot_;
}

void RectTransform::Resolve(Rect& localRect, ScreenMapping& mapping) const {
    Rect parentRect;
    ScreenMapping parentMapping;
    ParentFrame(parentRect, parentMapping);
    const glm::vec2 anchorSpan = (anchorMax_ - anchorMin_) * parentRect.size();
    // With equal anchors the span is zero and sizeDelta_ is the whole size; with anchors 0 and 1
    // in a parent 1280 wide, a sizeDelta_ of -20 gives 1260.
    const glm::vec2 size = anchorSpan + sizeDelta_;
    const glm::vec2 pivotInParent = AnchorReference(parentRect) + anchoredPosition_;
    localRect.min = -pivot_ * size;
    localRect.max = localRect.min + size;
    const glm::vec3 scale = transform().localScale();
    // The element's own scale is left out of the offset, so scaling it never moves its pivot.
    mapping.offset = parentMapping.offset + parentMapping.scale * pivotInParent;
    mapping.scale = parentMapping.scale * glm::vec2(scale.x, scale.y);
}

RectTransform::Rect RectTransform::screenRect() const {
    Rect local;
    ScreenMapping mapping;
    Resolve(local, mapping);
    const glm::vec2 a = mapping.offset + mapping.scale * local.min;
    const glm::vec2 b = mapping.offset + mapping.scale * local.max;
    // A negative scale mirrors the element; the rectangle keeps min below max.
    return Rect{glm::min(a, b), glm::max(a, b)};
}

void RectTransform::SetPivotScreenPosition(glm::vec2 screenPoint) {
    Rect parentRect;
    ScreenMapping parentMapping;
    ParentFrame(parentRect, parentMapping);
    // A parent scaled to nothing has no inverse; the element stays where it is.
    if (parentMapping.scale.x == 0.0f || parentMapping.scale.y == 0.0f) return;
    const glm::vec2 pivotInParent = (screenPoint - parentMapping.offset) / parentMapping.scale;
    // Inverts the pivotInParent sum in Resolve, so the next Resolve puts the pivot on the
    // requested point.
    anchoredPosition_ = pivotInParent - AnchorReference(parentRect);
}

}  // namespace engine
