/*
 * Slides a content rectangle behind its window. A requested offset is clamped to the part the
 * window cannot show, then added to the rest position recorded when the content was set. Unless a
 * height was given, it is measured anew at each request, so rows switched on or off count at the
 * next scroll.
 */
#include "engine/ScrollView.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"

namespace engine {

void ScrollView::SetContent(RectTransform& content) {
    content_ = &content;
    restPosition_ = content.anchoredPosition();
    offset_ = 0.0f;
}

float ScrollView::contentHeight() const {
    if (contentHeight_ > 0.0f || content_ == nullptr) return contentHeight_;
    const RectTransform::Rect own = content_->screenRect();
    const float top = own.max.y;
    float bottom = own.min.y;
    for (const Transform* child : content_->gameObject().transform().children()) {
        const GameObject& row = child->gameObject();
        if (!row.activeSelf()) continue;
        if (const auto* rect = row.GetComponent<RectTransform>()) bottom = std::min(bottom, rect->screenRect().min.y);
    }
    return top - bottom;
}

float ScrollView::viewportHeight() const {
    const auto* window = gameObject().GetComponent<RectTransform>();
    return window != nullptr ? window->screenRect().size().y : 0.0f;
}

// Content of 900 pixels in a window of 600 gives 300. Shorter content gives 0, which keeps the
// range ScrollTo clamps to in order.
float ScrollView::maxOffset() const { return std::max(0.0f, contentHeight() - viewportHeight()); }

void ScrollView::ScrollTo(float offset) {
    offset_ = std::clamp(offset, 0.0f, maxOffset());
    if (content_ != nullptr) content_->SetAnchoredPosition(restPosition_ + glm::vec2(0.0f, offset_));
}

void ScrollView::OnAttached() { scene().registry().Add(*this); }

void ScrollView::OnDetaching() { scene().registry().Remove(*this); }

void ScrollView::RemapReferences(const CloneMap& map) { content_ = map.Map(content_); }

}  // namespace engine
