/*
 * Fits a logical screen into a drawable at one uniform scale, then maps drawable points back
 * through the offset and scale that fit stored.
 */
#include "platform/Viewport.h"

#include <algorithm>
#include <cmath>

namespace platform {

Viewport Viewport::Fit(int drawableWidth, int drawableHeight, int logicalWidth, int logicalHeight) {
    Viewport viewport;
    viewport.logicalWidth = logicalWidth;
    viewport.logicalHeight = logicalHeight;
    if (drawableWidth <= 0 || drawableHeight <= 0 || logicalWidth <= 0 || logicalHeight <= 0) {
        viewport.width = 0;
        viewport.height = 0;
        return viewport;
    }
    const double sx = static_cast<double>(drawableWidth) / logicalWidth;
    const double sy = static_cast<double>(drawableHeight) / logicalHeight;
    // The smaller ratio keeps both sides inside: 1280×720 in 1920×1200 gives min(1.5, 1.667) =
    // 1.5, so 1920×1080 at y = 60.
    const double s = std::min(sx, sy);
    // Rounding may miss by a pixel, and a very thin drawable could round to zero; the clamp keeps
    // each side within 1 and the drawable.
    viewport.width = std::clamp(static_cast<int>(std::lround(logicalWidth * s)), 1, drawableWidth);
    viewport.height = std::clamp(static_cast<int>(std::lround(logicalHeight * s)), 1, drawableHeight);
    viewport.x = (drawableWidth - viewport.width) / 2;
    viewport.y = (drawableHeight - viewport.height) / 2;
    return viewport;
}

float Viewport::scale() const {
    return logicalWidth > 0 ? static_cast<float>(width) / static_cast<float>(logicalWidth) : 1.0f;
}

glm::vec2 Viewport::ToLogical(glm::vec2 drawablePoint, int drawableHeight) const {
    const float fromBottom = static_cast<float>(drawableHeight) - drawablePoint.y;
    const float s = scale();
    // An empty viewport has scale zero; the point returned instead of dividing by it fails
    // ContainsLogical.
    if (s <= 0.0f) return glm::vec2(-1.0f);
    return glm::vec2((drawablePoint.x - static_cast<float>(x)) / s, (fromBottom - static_cast<float>(y)) / s);
}

bool Viewport::ContainsLogical(glm::vec2 logical) const {
    return logical.x >= 0.0f && logical.y >= 0.0f && logical.x <= static_cast<float>(logicalWidth) &&
           logical.y <= static_cast<float>(logicalHeight);
}

}  // namespace platform
