#pragma once
// Draws the user interface over the 3D picture: a UiDrawList of the frame, or overlays the
// front end draws for itself (Begin, Rect, Text, End), in the logical 1280×720 space mapped
// onto a letterboxed Viewport. Solid quads, images filled from the left or swept clockwise
// from the top, and labels as textured quads from the TextCache, alpha-blended with the depth
// test off; it never clears the screen. Everything of one pass goes through one dynamic
// vertex buffer and a new draw call starts only when the texture changes (solid quads borrow
// the white patch of the texture in use, so a panel under a label costs no call of its own).
// It does not decide what is visible or in what order: the draw list did.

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
#include "platform/Viewport.h"

namespace platform {

class ShaderProgram;
class UiDrawList;
class Window;

class UiRenderer {
public:
    static constexpr float kOutlineWidth = 2.0f;  // logical pixels around an outlined label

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
    };

    void FilledImage(const engine::RectTransform::Rect& rect, glm::vec4 color, engine::Image::FillMethod fill, float amount);
    void Label(const engine::RectTransform::Rect& rect, std::string_view utf8, float size,
               engine::Text::Alignment alignment, bool bold, glm::vec4 color, glm::vec4 outline);
    // The white texel to draw solids with, continuing the current batch when there is one.
    glm::vec2 SolidTexel();
    void UseTexture(GLuint texture, glm::vec2 white);
    void Push(glm::vec2 position, glm::vec2 uv, std::uint32_t color);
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
    std::vector<TextCache::Placed> placed_;
    int drawCalls_ = 0;
};

}  // namespace platform
