#pragma once
// A vertical scroll view: the object's RectTransform is the visible window, and its content (a
// child node holding the rows) slides up and down behind it. It keeps the scroll offset in
// pixels, 0 showing the top of the content and maxOffset() its bottom, and moves the content's
// anchoredPosition by that offset from where the builder placed it. It neither draws nor clips
// nor reads input: the front end masks the content to the window and turns the wheel and drags
// into ScrollBy.

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace engine {

class RectTransform;

class ScrollView : public Cloneable<ScrollView> {
public:
    // The node that scrolls; its present place is the top of the scroll (offset 0).
    void SetContent(RectTransform& content);
    RectTransform* content() const { return content_; }

    // The content's height in pixels; 0 measures it from the top of the content's rectangle to
    // the lowest bottom of that rectangle and of its active children.
    void SetContentHeight(float pixels) { contentHeight_ = pixels; }
    float contentHeight() const;
    float viewportHeight() const;

    float offset() const { return offset_; }
    // How far the content can scroll: the part of it the window cannot show, never below 0.
    float maxOffset() const;
    // Positive offsets bring later rows (lower in the content) into the window.
    void ScrollTo(float offset);
    void ScrollBy(float pixels) { ScrollTo(offset_ + pixels); }

protected:
    void OnAttached() override;
    void OnDetaching() override;
    void RemapReferences(const CloneMap& map) override;

private:
    RectTransform* content_ = nullptr;
    glm::vec2 restPosition_{0.0f};
    float contentHeight_ = 0.0f;
    float offset_ = 0.0f;
};

}  // namespace engine
