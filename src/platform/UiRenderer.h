#pragma once
// Draws the user interface over the 3D picture: a UiDrawList of the frame, or overlays the
// front end draws for itself (Begin, Rect, Text, End), in the logical 1280×720 space mapped
// onto a letterboxed Viewport. Solid quads, images filled from the left, from the bottom or
// swept clockwise from the top, finished panels (rounded corners, a border inside the edge and
// a soft shadow fading out around it, every outer edge faded over a pixel), discs and rings as triangle fans whose edges fade over a pixel, labels as
// textured quads from the TextCache, and a text field's caret and the underline of its
// composition placed after its laid-out text; alpha-blended with the depth test off; it never
// clears the screen. Everything of one pass goes through one dynamic vertex buffer and a new
// draw call starts only when the texture or the clip changes (solid quads, discs and carets borrow the
// white patch of the texture in use, so a panel under a label costs no call of its own).
// Items under a scroll view are cut to its rectangle with the scissor test. It does not decide
// what is visible or in what order: the draw list did.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glad/gl.h>
#include <glm/glm.hpp>

#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "platform/TextCache.h"
#include "platform/UiDrawList.h"
#include "platform/Viewport.h"

namespace platform {

class ShaderProgram;
class Window;

class UiRenderer {
public:
    static constexpr float kOutlineWidth = 2.0f;  // logical pixels around an outlined label
    static constexpr float kCaretWidth = 2.0f;      // logical pixels
    static constexpr float kCaretHeight = 1.15f;    // of the text's size
    static constexpr float kUnderlineWidth = 2.0f;  // logical pixels, under the composition
    static constexpr float kEdgeSoftness = 1.0f;    // drawable pixels over which a disc's edge fades out
    static constexpr float kDiscSegmentLength = 6.0f;  // drawable pixels of a disc's edge per fan segment
    static constexpr int kMinDiscSegments = 24;
    static constexpr int kMaxDiscSegments = 128;
    static constexpr float kCornerSegmentLength = 4.0f;  // drawable pixels of a rounded corner per segment
    static constexpr int kMaxCornerSegments = 16;

    explicit UiRenderer(Window& window, FontFiles fonts = {});
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Draws the frame's UI in one pass and ends the frame for the text cache: call it once per
    // drawn frame, after the 3D picture; overlays of the same frame may follow.
    void Draw(const UiDrawList& list, const Viewport& viewport);

    // A pass of the front end's own 2D drawing. Rectangles in logical pixels, origin bottom
    // left; `size` in points.
    void Begin(const Viewport& viewport);
    void Rect(const engine::RectTransform::Rect& rect, glm::vec4 color);
    // A panel with its finish (rounded corners, border, shadow), as an image with one is drawn.
    void Rect(const engine::RectTransform::Rect& rect, glm::vec4 color, const engine::Image::Finish& finish) {
        Panel(rect, color, finish);
    }
    void Text(const engine::RectTransform::Rect& rect, std::string_view utf8, float size,
              engine::Text::Alignment alignment, bool bold, glm::vec4 color);
    void End();

    // Draw calls of the last pass.
    int drawCalls() const { return drawCalls_; }
    TextCache& textCache() { return textCache_; }

private:
    struct Vertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
    };
    struct Batch {
        GLuint texture = 0;
        glm::vec2 white{0.0f};
        int first = 0;
        int count = 0;
        bool clipped = false;
        engine::RectTransform::Rect clip;  // logical pixels
    };

    void FilledImage(const engine::RectTransform::Rect& rect, glm::vec4 color, engine::Image::FillMethod fill, float amount);
    // A whole image with its finish: shadow, body, border, soft outer edge.
    void Panel(const engine::RectTransform::Rect& rect, glm::vec4 color, const engine::Image::Finish& finish);
    // The outline of a rectangle with rounded corners (radius held to half its shorter side),
    // `segments` steps per corner, counter-clockwise from the top right corner's right end.
    void Outline(const engine::RectTransform::Rect& rect, float radius, int segments, std::vector<glm::vec2>& out) const;
    // The area between two outlines of as many points, coloured from the inner to the outer.
    void Between(const std::vector<glm::vec2>& inner, const std::vector<glm::vec2>& outer, std::uint32_t innerColor,
                 std::uint32_t outerColor);
    // The area inside a rectangle with rounded corners, as Outline bounds it.
    void RoundedBody(const engine::RectTransform::Rect& rect, float radius, int segments, std::uint32_t color);
    // The block it drew, or null when it drew nothing; placed_ then holds the block's spans.
    const TextBlock* Label(const engine::RectTransform::Rect& rect, std::string_view utf8, float size,
                           engine::Text::Alignment alignment, bool bold, glm::vec4 color, glm::vec4 outline);
    // A text field's caret and composition underline, after Label drew its text as `block`.
    void FieldMarks(const UiDrawList::Item& item, const TextBlock* block);
    // A solid disc or a ring in the square's inscribed circle.
    void Disc(const engine::RectTransform::Rect& square, glm::vec4 color, float ringWidth);
    // The ring between two radii, colours blended from the inner to the outer edge.
    void Band(glm::vec2 centre, float inner, float outer, std::uint32_t innerColor, std::uint32_t outerColor, int segments);
    void Fan(glm::vec2 centre, float radius, std::uint32_t color, int segments);
    // The box of a logical rectangle in drawable pixels of the viewport, origin top left, y down.
    void DrawableBox(const engine::RectTransform::Rect& rect, glm::vec2& min, glm::vec2& size) const;
    // The white texel to draw solids with, continuing the current batch when there is one.
    glm::vec2 SolidTexel();
    void UseTexture(GLuint texture, glm::vec2 white);
    // Whether the batch draws with the clip the next items ask for.
    bool ClipMatches(const Batch& batch) const;
    // The scissor box of a logical clip rectangle, in drawable pixels of the viewport.
    void Scissor(const engine::RectTransform::Rect& clip) const;
    void Push(glm::vec2 position, glm::vec2 uv, std::uint32_t color);
    void Push(glm::vec2 position, std::uint32_t color) { Push(position, batches_.back().white, color); }
    void Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 uv, std::uint32_t color);
    // A quad from its bottom-left to its top-right corner, in logical pixels.
    void Quad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, std::uint32_t color);
    void RadialFill(const engine::RectTransform::Rect& rect, float amount, std::uint32_t color);

    TextCache textCache_;
    std::unique_ptr<ShaderProgram> program_;
    GLint logicalSizeUniform_ = -1;
    GLint textureUniform_ = -1;
    GLuint vertexArray_ = 0;
    GLuint vertexBuffer_ = 0;
    std::size_t bufferBytes_ = 0;
    GLuint whiteTexture_ = 0;

    Viewport viewport_;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    bool clipped_ = false;  // the clip of the item being added
    engine::RectTransform::Rect clip_;
    std::vector<TextCache::Placed> placed_;
    std::vector<glm::vec2> outlineA_, outlineB_;  // storage of a panel's outlines
    int drawCalls_ = 0;
};

}  // namespace platform
