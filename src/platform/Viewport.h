#pragma once
// Where the game's logical screen (1280×720) lies in a window of any size: the largest
// rectangle of the logical aspect that fits, centred, with bars on the two other sides. Maps
// window pixels (origin top left, as SDL reports them) to logical pixels (origin bottom left,
// as the engine's input and UI use them) and back.

#include <glm/glm.hpp>

namespace platform {

struct Viewport {
    // In drawable pixels, origin at the bottom left (as glViewport takes it).
    int x = 0;
    int y = 0;
    int width = 1280;
    int height = 720;
    // The logical screen.
    int logicalWidth = 1280;
    int logicalHeight = 720;

    // The letterboxed viewport of a logical screen in a drawable of the given size.
    static Viewport Fit(int drawableWidth, int drawableHeight, int logicalWidth, int logicalHeight);

    // Drawable pixels per logical pixel.
    float scale() const;
    // A point of the drawable (origin top left, y down) in logical pixels (origin bottom left).
    // Points in the bars map outside 0..logical size.
    glm::vec2 ToLogical(glm::vec2 drawablePoint, int drawableHeight) const;
    bool ContainsLogical(glm::vec2 logical) const;
};

}  // namespace platform
