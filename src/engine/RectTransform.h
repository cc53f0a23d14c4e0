#pragma once
// The rectangle of one UI element, placed like a desktop engine's rect transform: anchors as
// fractions of the parent rectangle, a pivot as a fraction of the element's own rectangle, an
// offset of the pivot from the anchors and a size added to the anchors' span. The parent is the
// nearest ancestor carrying a RectTransform, or the whole screen. Scale is the object's
// transform local scale (about the pivot) and the active flag is the object's; rotation plays
// no part in the UI.

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace engine {

class RectTransform : public Cloneable<RectTransform> {
public:
    // A rectangle in screen pixels, origin at the bottom left of the screen.
    struct Rect {
        glm::vec2 min{0.0f};
        glm::vec2 max{0.0f};
        glm::vec2 size() const { return max - min; }
        glm::vec2 center() const { return (min + max) * 0.5f; }
        // Edges included, so a tap on the border of a button counts; a rectangle without area
        // (a collapsed or hidden element) contains no point.
        bool Contains(glm::vec2 point) const;
    };

    glm::vec2 anchorMin() const { return anchorMin_; }
    glm::vec2 anchorMax() const { return anchorMax_; }
    glm::vec2 pivot() const { return pivot_; }
    glm::vec2 anchoredPosition() const { return anchoredPosition_; }
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(glm::vec2 anchor) { anchorMin_ = anchor; }
    void SetAnchorMax(glm::vec2 anchor) { anchorMax_ = anchor; }
    void SetPivot(glm::vec2 pivot) { pivot_ = pivot; }
    void SetAnchoredPosition(glm::vec2 position) { anchoredPosition_ = position; }
    void SetSizeDelta(glm::vec2 size) { sizeDelta_ = size; }

    // Where the element lies on the current screen (Runtime::Get().screen()), scales of the
    // element and its parents applied.
    Rect screenRect() const;
    // Moves the element so that its pivot lands on the screen point (used by UI that follows an
    // object of the battle field).
    void SetPivotScreenPosition(glm::vec2 screenPoint);

private:
    // Maps a point of an element's own space (origin at its pivot, unscaled pixels) to the
    // screen: screen = offset + scale * local.
    struct ScreenMapping {
        glm::vec2 offset{0.0f};
        glm::vec2 scale{1.0f};
    };
    // The rectangle of the parent in the parent's own space and the parent's mapping to the
    // screen; the screen itself when there is no parent element.
    void ParentFrame(Rect& parentRect, ScreenMapping& parentMapping) const;
    // The nearest ancestor's RectTransform, or null; looked up again only after the scene's
    // hierarchy changed or on another object (a copy keeps its template's answer).
    const RectTransform* ParentElement() const;
    // This element's rectangle in its own space and its mapping to the screen.
    void Resolve(Rect& localRect, ScreenMapping& mapping) const;
    // The pivot's place in the parent's space when anchoredPosition is zero.
    glm::vec2 AnchorReference(const Rect& parentRect) const;

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 anchoredPosition_{0.0f};
    glm::vec2 sizeDelta_{100.0f};
    mutable const RectTransform* parentElement_ = nullptr;
    mutable const GameObject* parentElementOf_ = nullptr;  // the object it was looked up for
    mutable std::uint64_t parentElementVersion_ = 0;       // the hierarchy version it was looked up at
};

}  // namespace engine
