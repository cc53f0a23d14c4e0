/*
 * Turns a UiDrawList into one stream of coloured, textured triangles and draws it with a single
 * shader. Draw sets the current clip for each item, the shape and text methods append to
 * vertices_, and batches_ cuts that stream wherever the texture or the clip changes. End then
 * uploads all vertices at once and issues one draw call per non-empty batch, in list order. Shapes
 * are built in logical pixels with y up; text is laid out in drawable pixels with y down and
 * converted back. Begin has to come before the shapes and End after them.
 */
#include "platform/UiRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include <glm/gtc/constants.hpp>

#include "platform/ShaderProgram.h"
#include "platform/Window.h"

namespace platform {

namespace {

// Maps logical pixels to clip space with y up: on a 1280 wide logical screen x = 320 becomes 320 /
// 1280 * 2 - 1 = -0.5. The attribute locations must match the pointers set in the constructor.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uLogicalSize;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uLogicalSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Shapes and text share this shader. A shape samples a white texel, which leaves its vertex colour
// unchanged, so it can sit in the same batch as glyphs.
constexpr const char* kFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
}
)";

// Directions of the copies that make an outline, in units of the outline width.
constexpr std::array<glm::vec2, 8> kOutlineOffsets{{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

// Packs with red in the lowest byte, the order Push takes apart again. Adding 0.5 makes the cast
// round: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255. The clamp keeps a channel
// from spilling into its neighbour.
std::uint32_t Pack(glm::vec4 color) {
    const glm::vec4 c = glm::clamp(color, 0.0f, 1.0f) * 255.0f + 0.5f;
    return static_cast<std::uint32_t>(c.r) | (static_cast<std::uint32_t>(c.g) << 8) |
           (static_cast<std::uint32_t>(c.b) << 16) | (static_cast<std::uint32_t>(c.a) << 24);
}

}  // namespace

// Needs a current GL context, since it builds the program, the vertex layout and the white texture
// at once. The vertex array remembers the attribute pointers, so End only has to bind it.
UiRenderer::UiRenderer(Window& window, FontFiles fonts) : textCache_(std::move(fonts)) {
    program_ = std::make_unique<ShaderProgram>(window.shaderHeader(), kVertexShader, kFragmentShader, "ui");
    logicalSizeUniform_ = program_->Uniform("uLogicalSize");
    textureUniform_ = program_->Uniform("uTexture");

    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    // GL_TRUE normalises the colour bytes, so the shader sees 255 as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    // The default minifying filter expects mipmaps; with this single level the texture would be
    // incomplete without a plain filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Unpack settings are context-wide, so an earlier upload may have left others behind. The one
    // row here is 4 bytes long, which suits an alignment of 4.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The GL context must still be current here.
UiRenderer::~UiRenderer() {
    glDeleteTextures(1, &whiteTexture_);
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteVertexArrays(1, &vertexArray_);
}

void UiRenderer::Draw(const UiDrawList& list, const Viewport& viewport) {
    Begin(viewport);
    for (int i = 0; i < list.size(); ++i) {
        const UiDrawList::Item& item = list[i];
        // The clip has to be set before the item is built, because batches are chosen by comparing
        // against it.
        clipped_ = item.clipped;
        clip_ = item.clip;
        switch (item.kind) {
            case UiDrawList::Item::Kind::Image:
                if (item.fill == engine::Image::FillMethod::None) {
                    Panel(item.rect, item.color, item.finish);
                } else {
                    FilledImage(item.rect, item.color, item.fill, item.fillAmount);
                }
                break;
            case UiDrawList::Item::Kind::Disc: Disc(item.rect, item.color, item.ringWidth); break;
            case UiDrawList::Item::Kind::Text: {
                const TextBlock* block =
                    Label(item.rect, item.text, item.fontSize, item.alignment, item.bold, item.color, item.outline);
                // Must directly follow Label, whose quads are still in placed_. An empty field has
                // a null block but still gets its caret.
                if (item.caret || item.composingBytes > 0) FieldMarks(item, block);
                break;
            }
        }
    }
    clipped_ = false;
    End();
    // Batches refer to cache textures until End has drawn them, so the cache learns of the frame's
    // end only afterwards.
    textCache_.EndFrame();
}

// Clears the vectors but keeps their capacity, so later frames can reuse the memory. The viewport
// is stored first because shapes read its scale while they are being built.
void UiRenderer::Begin(const Viewport& viewport) {
    viewport_ = viewport;
    vertices_.clear();
    batches_.clear();
    clipped_ = false;
}

// The amount of 1 does not size a None fill, but FilledImage drops anything at or below zero.
void UiRenderer::Rect(const engine::RectTransform::Rect& rect, glm::vec4 color) {
    FilledImage(rect, color, engine::Image::FillMethod::None, 1.0f);
}

void UiRenderer::Text(const engine::RectTransform::Rect& rect, std::string_view utf8, float size,
                      engine::Text::Alignment alignment, bool bold, glm::vec4 color) {
    Label(rect, utf8, size, alignment, bold, color, glm::vec4(0.0f));
}

// Returns the texture coordinate of a white texel and makes sure the last batch has the current
// clip, which Push relies on. A shape after a label reuses the label's texture and its white
// texel, so label, bar, label from one texture stay a single batch. Only a changed clip forces a
// new batch, and even that keeps the texture.
glm::vec2 UiRenderer::SolidTexel() {
    if (batches_.empty()) {
        UseTexture(whiteTexture_, glm::vec2(0.5f));
    } else if (!ClipMatches(batches_.back())) {
        UseTexture(batches_.back().texture, batches_.back().white);
    }
    return batches_.back().white;
}

// With clipping off on both sides the rectangles are ignored, since clip_ may hold a leftover from
// an earlier item. Otherwise the comparison is exact, so clips that differ by a fraction of a
// pixel still split the batch.
bool UiRenderer::ClipMatches(const Batch& batch) const {
    if (batch.clipped != clipped_) return false;
    return !clipped_ || (batch.clip.min == clip_.min && batch.clip.max == clip_.max);
}

// Only the last batch can be extended: joining an earlier one would change the painting order. A
// new batch starts at the current vertex count and may stay empty, which End allows for.
void UiRenderer::UseTexture(GLuint texture, glm::vec2 white) {
    if (!batches_.empty() && batches_.back().texture == texture && ClipMatches(batches_.back())) return;
    batches_.push_back(Batch{texture, white, static_cast<int>(vertices_.size()), 0, clipped_, clip_});
}

// Scissor boxes count from the bottom left in window pixels, so y needs no flip. Edges are rounded
// rather than sizes, so neighbouring clips meet without a gap: at scale 1.5 and origin 10, x from
// 101 to 201 gives edges 162 and 312, a width of 150. An inverted clip becomes size 0, as GL
// rejects negative sizes.
void UiRenderer::Scissor(const engine::RectTransform::Rect& clip) const {
    const float scale = viewport_.scale();
    const auto edge = [scale](float logical, int origin) {
        return origin + static_cast<int>(std::lround(logical * scale));
    };
    const int left = edge(clip.min.x, viewport_.x);
    const int bottom = edge(clip.min.y, viewport_.y);
    const int right = edge(clip.max.x, viewport_.x);
    const int top = edge(clip.max.y, viewport_.y);
    glScissor(left, bottom, std::max(0, right - left), std::max(0, top - bottom));
}

// Adds to the last batch, so SolidTexel or UseTexture must have run since Begin; with no batch,
// back() would be undefined.
void UiRenderer::Push(glm::vec2 position, glm::vec2 uv, std::uint32_t color) {
    vertices_.push_back(Vertex{position.x, position.y, uv.x, uv.y, static_cast<std::uint8_t>(color & 0xFFu),
                               static_cast<std::uint8_t>((color >> 8) & 0xFFu),
                               static_cast<std::uint8_t>((color >> 16) & 0xFFu), static_cast<std::uint8_t>(color >> 24)});
    ++batches_.back().count;
}

void UiRenderer::Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 uv, std::uint32_t color) {
    Push(a, uv, color);
    Push(b, uv, color);
    Push(c, uv, color);
}

// Two triangles sharing the min-max diagonal. uvMin goes with the min corner and uvMax with the
// max corner, so a caller can flip the picture by swapping coordinates, as Label does for v.
void UiRenderer::Quad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, std::uint32_t color) {
    Push(min, uvMin, color);
    Push({max.x, min.y}, {uvMax.x, uvMin.y}, color);
    Push(max, uvMax, color);
    Push(min, uvMin, color);
    Push(max, uvMax, color);
    Push({min.x, max.y}, {uvMin.x, uvMax.y}, color);
}

// Partial fills grow from the left or from the bottom: a horizontal amount of 0.25 on a rectangle
// from x = 100 to 300 ends at 150. Amounts above 1 are capped, so a bar never leaves its
// rectangle.
void UiRenderer::FilledImage(const engine::RectTransform::Rect& rect, glm::vec4 color, engine::Image::FillMethod fill,
                             float amount) {
    if (color.a <= 0.0f || amount <= 0.0f) return;
    const std::uint32_t packed = Pack(color);
    const glm::vec2 white = SolidTexel();
    switch (fill) {
        case engine::Image::FillMethod::None:
            Quad(rect.min, rect.max, white, white, packed);
            break;
        case engine::Image::FillMethod::Horizontal:
            Quad(rect.min, {rect.min.x + rect.size().x * std::min(amount, 1.0f), rect.max.y}, white, white, packed);
            break;
        case engine::Image::FillMethod::Vertical:
            Quad(rect.min, {rect.max.x, rect.min.y + rect.size().y * std::min(amount, 1.0f)}, white, white, packed);
            break;
        case engine::Image::FillMethod::Radial:
            RadialFill(rect, amount, packed);
            break;
    }
}

// Draws a panel from back to front: shadow ring, body, border ring, then a thin fringe that fades
// outwards to smooth the edge. Without corners, border or visible shadow it is just a quad and
// gets no fringe.
void UiRenderer::Panel(const engine::RectTransform::Rect& rect, glm::vec4 color, const engine::Image::Finish& finish) {
    const float scale = viewport_.scale();
    const bool plain = finish.cornerRadius <= 0.0f && finish.borderWidth <= 0.0f &&
                       (finish.shadowSize <= 0.0f || finish.shadowColor.a <= 0.0f);
    if (plain || scale <= 0.0f) {
        FilledImage(rect, color, engine::Image::FillMethod::None, 1.0f);
        return;
    }
    // A clear body with a visible border goes on, as a frame; a shadow alone is not drawn.
    if (color.a <= 0.0f && (finish.borderWidth <= 0.0f || finish.borderColor.a <= 0.0f)) return;
    const glm::vec2 size = rect.size();
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    // Capped at half the shorter side: on a 100 by 40 panel a radius of 30 becomes 20, which makes
    // the ends semicircles.
    const float radius = std::min(finish.cornerRadius, 0.5f * std::min(size.x, size.y));
    const float soft = kEdgeSoftness / scale;  // logical pixels
    const float shadow = std::max(finish.shadowSize, 0.0f);
    // The quarter arc's length in drawable pixels, divided by the wanted segment length. The
    // shadow's outer radius is used because it is the longest arc, and every outline shares the
    // count so that Between can pair their points.
    const int segments = std::clamp(
        static_cast<int>(std::ceil((radius + shadow) * scale * glm::half_pi<float>() / kCornerSegmentLength)), 2,
        kMaxCornerSegments);
    const auto grown = [](const engine::RectTransform::Rect& r, float by) {
        return engine::RectTransform::Rect{r.min - by, r.max + by};
    };
    // Called for its effect: it readies a batch with the right clip. Between and RoundedBody push
    // straight into it.
    SolidTexel();

    if (shadow > 0.0f && finish.shadowColor.a > 0.0f) {
        // From under the panel's edge (an offset shadow shows beside it) out to nothing.
        const engine::RectTransform::Rect cast{rect.min + finish.shadowOffset, rect.max + finish.shadowOffset};
        // Pulls the shadow's inner outline in by the length of the offset. With an offset of (6,
        // 0) its right side returns to the panel's right edge, so no gap opens between panel and
        // shadow. Half the shorter side is the limit, so the outline cannot turn inside out.
        const float under = std::min(glm::length(finish.shadowOffset), 0.5f * std::min(size.x, size.y));
        Outline(grown(cast, -under), std::max(radius - under, 0.0f), segments, outlineA_);
        Outline(grown(cast, shadow), radius + shadow, segments, outlineB_);
        // The shadow takes on the panel's alpha, so the two fade together.
        const glm::vec4 dark = finish.shadowColor * glm::vec4(1.0f, 1.0f, 1.0f, std::min(color.a, 1.0f));
        Between(outlineA_, outlineB_, Pack(dark), Pack(glm::vec4(glm::vec3(dark), 0.0f)));
    }
    const float border = std::clamp(finish.borderWidth, 0.0f, 0.5f * std::min(size.x, size.y));
    // The fringe continues whatever colour touches the outer edge: the border if there is one,
    // else the body.
    const glm::vec4 edgeColor = border > 0.0f ? finish.borderColor : color;
    // The body inside the border, then the border around it: neither lies under the other, so
    // a see-through panel shows one colour at each point.
    const engine::RectTransform::Rect body = grown(rect, -border);
    const float bodyRadius = std::max(radius - border, 0.0f);
    if (color.a > 0.0f) RoundedBody(body, bodyRadius, segments, Pack(color));
    Outline(body, bodyRadius, segments, outlineA_);
    Outline(rect, radius, segments, outlineB_);
    if (border > 0.0f && edgeColor.a > 0.0f) Between(outlineA_, outlineB_, Pack(edgeColor), Pack(edgeColor));
    if (edgeColor.a > 0.0f) {
        Outline(grown(rect, soft), radius + soft, segments, outlineA_);
        // The outer points keep the colour and drop only the alpha; fading to clear black would
        // darken the edge.
        Between(outlineB_, outlineA_, Pack(edgeColor), Pack(glm::vec4(glm::vec3(edgeColor), 0.0f)));
    }
}

// Lists the rim counter-clockwise, starting at the right end of the top right corner. It yields 4
// * (segments + 1) points whatever the radius, 12 for 2 segments; at radius 0 each corner's points
// simply coincide. That fixed count and order is what lets Between join any two outlines made with
// the same segments.
void UiRenderer::Outline(const engine::RectTransform::Rect& rect, float radius, int segments,
                         std::vector<glm::vec2>& out) const {
    out.clear();
    const glm::vec2 size = rect.size();
    const float r = std::clamp(radius, 0.0f, 0.5f * std::max(0.0f, std::min(size.x, size.y)));
    const std::array<glm::vec2, 4> centres{{{rect.max.x - r, rect.max.y - r},
                                            {rect.min.x + r, rect.max.y - r},
                                            {rect.min.x + r, rect.min.y + r},
                                            {rect.max.x - r, rect.min.y + r}}};
    for (int corner = 0; corner < 4; ++corner) {
        for (int step = 0; step <= segments; ++step) {
            const float angle = glm::half_pi<float>() *
                                (static_cast<float>(corner) + static_cast<float>(step) / static_cast<float>(segments));
            out.push_back(centres[static_cast<std::size_t>(corner)] + glm::vec2(std::cos(angle), std::sin(angle)) * r);
        }
    }
}

// Fills the ring between two outlines by joining points of equal index, with the colour blending
// from inner to outer. The modulo closes the ring from the last point to the first. Where points
// coincide the triangles have no area and draw nothing.
void UiRenderer::Between(const std::vector<glm::vec2>& inner, const std::vector<glm::vec2>& outer,
                         std::uint32_t innerColor, std::uint32_t outerColor) {
    const std::size_t n = std::min(inner.size(), outer.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        Push(inner[i], innerColor);
        Push(outer[i], outerColor);
        Push(outer[j], outerColor);
        Push(inner[i], innerColor);
        Push(outer[j], outerColor);
        Push(inner[j], innerColor);
    }
}

// Needs an open batch, whose white texel it reads. A 100 by 40 body with radius 10 becomes an 80
// by 40 middle strip, two 10 by 20 side strips and four corner fans. The fans use the same centres
// and angles as Outline, so the border or fringe meets the body along the same rim.
void UiRenderer::RoundedBody(const engine::RectTransform::Rect& rect, float radius, int segments, std::uint32_t color) {
    const glm::vec2 size = rect.size();
    const float r = std::clamp(radius, 0.0f, 0.5f * std::max(0.0f, std::min(size.x, size.y)));
    const glm::vec2 white = batches_.back().white;
    // Three upright strips and a fan in each corner: no triangle spans the panel as a sliver,
    // which a software rasteriser pays for across every tile it crosses.
    Quad({rect.min.x + r, rect.min.y}, {rect.max.x - r, rect.max.y}, white, white, color);
    // Square corners make the middle strip the whole rectangle.
    if (r <= 0.0f) return;
    Quad({rect.min.x, rect.min.y + r}, {rect.min.x + r, rect.max.y - r}, white, white, color);
    Quad({rect.max.x - r, rect.min.y + r}, {rect.max.x, rect.max.y - r}, white, white, color);
    const std::array<glm::vec2, 4> centres{{{rect.max.x - r, rect.max.y - r},
                                            {rect.min.x + r, rect.max.y - r},
                                            {rect.min.x + r, rect.min.y + r},
                                            {rect.max.x - r, rect.min.y + r}}};
    for (int corner = 0; corner < 4; ++corner) {
        const glm::vec2 centre = centres[static_cast<std::size_t>(corner)];
        glm::vec2 previous = centre + r * glm::vec2(std::cos(glm::half_pi<float>() * corner),
                                                    std::sin(glm::half_pi<float>() * corner));
        for (int step = 1; step <= segments; ++step) {
            const float angle = glm::half_pi<float>() *
                                (static_cast<float>(corner) + static_cast<float>(step) / static_cast<float>(segments));
            const glm::vec2 next = centre + glm::vec2(std::cos(angle), std::sin(angle)) * r;
            Triangle(centre, previous, next, white, color);
            previous = next;
        }
    }
}

// Expects an amount above 0, which FilledImage ensures. For 0.25 the loop passes the corner at 1/8
// and stops at 3/8: one triangle runs from the top middle to the top right corner, and the closing
// one from there to the middle of the right side.
void UiRenderer::RadialFill(const engine::RectTransform::Rect& rect, float amount, std::uint32_t color) {
    // A full turn would end where it began, so it is drawn as a plain quad.
    if (amount >= 1.0f) {
        const glm::vec2 white = SolidTexel();
        Quad(rect.min, rect.max, white, white, color);
        return;
    }
    // Swept in the unit square of the image (corners at ±1), clockwise from straight up: the
    // fan from the centre passes the corners swept so far and ends where the sweep meets the
    // edge.
    const glm::vec2 centre = rect.center();
    const glm::vec2 half = rect.size() * 0.5f;
    // Stretches the unit square to the rectangle, so on a wide image equal amounts do not cover
    // equal angles on screen.
    const auto toRect = [&](glm::vec2 unit) { return centre + unit * half; };
    constexpr std::array<glm::vec2, 4> kCorners{{{1, 1}, {1, -1}, {-1, -1}, {-1, 1}}};  // at 1/8, 3/8, 5/8, 7/8 of a turn
    const float sweep = amount * glm::two_pi<float>();
    // Sine for x and cosine for y make the angle start at the top and run clockwise.
    const glm::vec2 direction(std::sin(sweep), std::cos(sweep));
    // Dividing by the larger component pushes the point out to the square's edge: 60 degrees gives
    // (0.866, 0.5), which becomes (1, 0.577). A unit vector never has both components zero.
    const glm::vec2 end = direction / std::max(std::abs(direction.x), std::abs(direction.y));
    const glm::vec2 white = SolidTexel();
    glm::vec2 previous(0.0f, 1.0f);
    for (int corner = 0; corner < 4; ++corner) {
        if (amount <= (static_cast<float>(corner) * 2.0f + 1.0f) / 8.0f) break;
        Triangle(centre, toRect(previous), toRect(kCorners[static_cast<std::size_t>(corner)]), white, color);
        previous = kCorners[static_cast<std::size_t>(corner)];
    }
    Triangle(centre, toRect(previous), toRect(end), white, color);
}

// Converts a logical rectangle to the text's space, where min is the top left corner. With a
// logical height of 720 and scale 2, y from 100 to 140 gives min.y = (720 - 140) * 2 = 1160 and a
// height of 80. The viewport's own offset is left out, because the result is converted back before
// drawing.
void UiRenderer::DrawableBox(const engine::RectTransform::Rect& rect, glm::vec2& min, glm::vec2& size) const {
    const float scale = viewport_.scale();
    min = glm::vec2(rect.min.x * scale, (static_cast<float>(viewport_.logicalHeight) - rect.max.y) * scale);
    size = rect.size() * scale;
}

// Lays out the text, cuts it to its box and adds one quad per visible piece. It returns null when
// there is nothing to lay out; placed_ then still holds an earlier label's quads, so it may be
// read only when the result is not null.
const TextBlock* UiRenderer::Label(const engine::RectTransform::Rect& rect, std::string_view utf8, float size,
                                   engine::Text::Alignment alignment, bool bold, glm::vec4 color, glm::vec4 outline) {
    if (utf8.empty() || color.a <= 0.0f) return nullptr;
    const float scale = viewport_.scale();
    if (scale <= 0.0f) return nullptr;
    const float logicalHeight = static_cast<float>(viewport_.logicalHeight);
    glm::vec2 boxMin;
    glm::vec2 boxSize;
    DrawableBox(rect, boxMin, boxSize);
    TextRequest request;
    request.text = utf8;
    // Text is requested at its size on screen rather than scaled afterwards: size 20 at scale 1.5
    // asks for 30 pixels. Tiny sizes stop at 1.
    request.pixelSize = std::max(1, static_cast<int>(std::lround(size * scale)));
    request.bold = bold;
    request.boxWidth = std::max(1, static_cast<int>(std::floor(boxSize.x)));
    request.boxHeight = std::max(1, static_cast<int>(std::floor(boxSize.y)));
    const TextBlock& block = textCache_.Get(request);
    TextCache::Arrange(block, boxMin, boxSize, alignment, placed_);
    // Comes before any quad, so that the glyphs land in a batch with their own texture. The white
    // texel is handed over for shapes that follow.
    UseTexture(block.texture, block.whiteTexel);

    const glm::vec2 boxMax = boxMin + boxSize;
    const auto emit = [&](glm::vec2 shift, glm::vec4 tint, bool useSpanColours) {
        for (const TextCache::Placed& quad : placed_) {
            const glm::vec2 min = glm::max(quad.min + shift, boxMin);
            const glm::vec2 max = glm::min(quad.max + shift, boxMax);
            // Skips quads wholly outside the box, and also empty ones, which keeps the division by
            // extent below from dividing by zero.
            if (min.x >= max.x || min.y >= max.y) continue;
            // Texture coordinates follow the part of the quad the box keeps.
            const glm::vec2 extent = quad.max - quad.min;
            const glm::vec2 uvScale = (quad.uvMax - quad.uvMin) / extent;
            // If the box cuts the left 4 pixels off a quad 10 wide, u starts 40% of the way in, so
            // the glyph is cropped and not squeezed.
            const glm::vec2 uvMin = quad.uvMin + (min - shift - quad.min) * uvScale;
            const glm::vec2 uvMax = quad.uvMin + (max - shift - quad.min) * uvScale;
            glm::vec4 c = tint;
            // A tinted span keeps its own colour but is multiplied by the label's alpha, so it
            // fades with the rest.
            if (useSpanColours && quad.span->tinted) c = quad.span->color * glm::vec4(1.0f, 1.0f, 1.0f, tint.a);
            // Back to logical pixels, y up: the bottom-left corner is (min.x, max.y) in the box's space.
            const glm::vec2 bottomLeft(min.x / scale, logicalHeight - max.y / scale);
            const glm::vec2 topRight(max.x / scale, logicalHeight - min.y / scale);
            // v is swapped because the layout counts down from the top while the quad is built
            // from the bottom up.
            Quad(bottomLeft, topRight, {uvMin.x, uvMax.y}, {uvMax.x, uvMin.y}, Pack(c));
        }
    };
    if (outline.a > 0.0f) {
        // At least one whole pixel, so the outline does not vanish at small scales and its copies
        // shift by full pixels.
        const float width = std::max(1.0f, std::round(kOutlineWidth * scale));
        // Eight shifted copies go underneath in the outline colour alone; the text itself follows
        // on top.
        for (const glm::vec2& offset : kOutlineOffsets) emit(offset * width, outline, false);
    }
    emit(glm::vec2(0.0f), color, true);
    return &block;
}

// Draws the caret and the underline beneath text still being composed. It first finds the line
// both belong to, in drawable pixels, from the quads Label left in placed_.
void UiRenderer::FieldMarks(const UiDrawList::Item& item, const TextBlock* block) {
    const float scale = viewport_.scale();
    if (scale <= 0.0f) return;
    const float logicalHeight = static_cast<float>(viewport_.logicalHeight);
    glm::vec2 boxMin;
    glm::vec2 boxSize;
    DrawableBox(item.rect, boxMin, boxSize);
    // Alignments count along rows of three: value 5 gives column 2 and row 1, right and middle.
    const int column = static_cast<int>(item.alignment) % 3;  // left, centre, right
    const int row = static_cast<int>(item.alignment) / 3;     // upper, middle, lower
    const float pixelSize = block != nullptr ? static_cast<float>(block->pixelSize) : item.fontSize * scale;

    // The line the caret stands on (drawable pixels, y down): the text's last line, the
    // placeholder's first, or where the alignment starts a line in an empty field.
    float lineLeft = boxMin.x + boxSize.x * 0.5f * static_cast<float>(column);
    float lineRight = lineLeft;
    float lineMiddle = boxMin.y + boxSize.y * 0.5f * static_cast<float>(row);
    float lineBottom = lineMiddle;
    if (block != nullptr && !placed_.empty()) {
        const int line = item.placeholder ? placed_.front().span->line : placed_.back().span->line;
        float top = 0.0f;
        bool first = true;
        for (const TextCache::Placed& quad : placed_) {
            // The line's bounds are gathered from all its quads, since spans of one line can
            // differ in height; the first match replaces the starting values taken from the
            // alignment.
            if (quad.span->line != line) continue;
            lineLeft = first ? quad.min.x : std::min(lineLeft, quad.min.x);
            lineRight = first ? quad.max.x : std::max(lineRight, quad.max.x);
            top = first ? quad.min.y : std::min(top, quad.min.y);
            lineBottom = first ? quad.max.y : std::max(lineBottom, quad.max.y);
            first = false;
        }
        lineMiddle = (top + lineBottom) * 0.5f;
    } else {
        const float half = pixelSize * kCaretHeight * 0.5f;
        // Keeps a caret aligned to the top or bottom of an empty field from hanging half outside
        // it.
        lineMiddle = std::clamp(lineMiddle, boxMin.y + half, boxMin.y + boxSize.y - half);
        lineBottom = lineMiddle + half;
    }
    const auto toLogical = [&](float x, float y) { return glm::vec2(x / scale, logicalHeight - y / scale); };
    // Alpha is forced to 1, so the caret stays solid beside a faint placeholder.
    const std::uint32_t color = Pack(glm::vec4(glm::vec3(item.color), 1.0f));
    const glm::vec2 white = SolidTexel();

    // A placeholder is not typed text, so the caret stands before it rather than after.
    const float end = item.placeholder ? lineLeft : lineRight;
    if (item.composingBytes > 0 && block != nullptr) {
        const std::string_view text(item.text);
        // The composition is the tail of the text: with 10 bytes and 4 composing, it starts at
        // byte 6. The min keeps the start from wrapping below zero when the count exceeds the
        // text.
        const std::string_view composition = text.substr(text.size() - std::min(item.composingBytes, text.size()));
        const float width = static_cast<float>(textCache_.Measure(composition, block->pixelSize, item.bold).x);
        const float thickness = std::max(1.0f, std::round(kUnderlineWidth * scale));
        // If the composition measures wider than this line, the underline starts at the line's
        // left end.
        const glm::vec2 min = toLogical(std::max(lineLeft, end - width), lineBottom);
        const glm::vec2 max = toLogical(end, lineBottom - thickness);
        Quad(min, max, white, white, color);
    }
    if (item.caret) {
        const float half = pixelSize * kCaretHeight * 0.5f;
        const float width = std::max(1.0f, std::round(kCaretWidth * scale));
        // Text that fills the box would push the caret past the right edge, so it is held just
        // inside.
        const float left = std::min(end, boxMin.x + boxSize.x - width);
        Quad(toLogical(left, lineMiddle + half), toLogical(left + width, lineMiddle - half), white, white, color);
    }
}

// Draws a filled circle, or a ring when ringWidth lies between 0 and the radius, as concentric
// bands. With radius 20, ring width 4 and a softness of 1, the fades run from 15.5 to 16.5 and
// from 19.5 to 20.5, with solid colour between.
void UiRenderer::Disc(const engine::RectTransform::Rect& square, glm::vec4 color, float ringWidth) {
    const float scale = viewport_.scale();
    const float radius = 0.5f * std::min(square.size().x, square.size().y);
    if (color.a <= 0.0f || scale <= 0.0f || radius <= 0.0f) return;
    const glm::vec2 centre = square.center();
    const float soft = kEdgeSoftness / scale;  // logical pixels
    // The circumference in drawable pixels sets the number of segments, so large discs stay round
    // and small ones stay cheap.
    const int segments = std::clamp(static_cast<int>(std::ceil(glm::two_pi<float>() * radius * scale / kDiscSegmentLength)),
                                    kMinDiscSegments, kMaxDiscSegments);
    const std::uint32_t opaque = Pack(color);
    const std::uint32_t clear = Pack(glm::vec4(glm::vec3(color), 0.0f));
    SolidTexel();
    // Each edge fades out across `soft`, centred on the edge, so the circle looks smooth
    // without multisampling.
    const float outerCore = std::max(0.0f, radius - soft * 0.5f);
    Band(centre, outerCore, radius + soft * 0.5f, opaque, clear, segments);
    if (ringWidth <= 0.0f || ringWidth >= radius) {
        Fan(centre, outerCore, opaque, segments);
        return;
    }
    // A ring thinner than the softness would put its inner solid radius beyond the outer one, so
    // it is capped there and the solid band shrinks to nothing.
    const float innerCore = std::min(outerCore, radius - ringWidth + soft * 0.5f);
    const float innerEdge = std::max(0.0f, radius - ringWidth - soft * 0.5f);
    Band(centre, innerCore, outerCore, opaque, opaque, segments);
    Band(centre, innerEdge, innerCore, clear, opaque, segments);
}

// Builds a ring from unit directions, counter-clockwise from the right, ending at a full turn
// where it began. Bands and the fan of one disc must use the same segments, or their shared edges
// would not meet.
void UiRenderer::Band(glm::vec2 centre, float inner, float outer, std::uint32_t innerColor, std::uint32_t outerColor,
                      int segments) {
    glm::vec2 previous(1.0f, 0.0f);
    for (int i = 1; i <= segments; ++i) {
        const float angle = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
        const glm::vec2 next(std::cos(angle), std::sin(angle));
        Push(centre + previous * inner, innerColor);
        Push(centre + previous * outer, outerColor);
        Push(centre + next * outer, outerColor);
        Push(centre + previous * inner, innerColor);
        Push(centre + next * outer, outerColor);
        Push(centre + next * inner, innerColor);
        previous = next;
    }
}

void UiRenderer::Fan(glm::vec2 centre, float radius, std::uint32_t color, int segments) {
    glm::vec2 previous(1.0f, 0.0f);
    for (int i = 1; i <= segments; ++i) {
        const float angle = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
        const glm::vec2 next(std::cos(angle), std::sin(angle));
        Push(centre, color);
        Push(centre + previous * radius, color);
        Push(centre + next * radius, color);
        previous = next;
    }
}

// Uploads and draws what was gathered since Begin. The four enable flags are read first and put
// back at the end; the viewport, blend function, program and active texture unit stay as set here.
void UiRenderer::End() {
    // Reset before the early return, so an empty pass counts zero draw calls.
    drawCalls_ = 0;
    if (vertices_.empty() || viewport_.width <= 0 || viewport_.height <= 0) return;
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean cullFace = glIsEnabled(GL_CULL_FACE);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    // Painting order alone decides what is on top, and the shapes do not keep to one winding, so
    // neither depth nor culling may drop triangles.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colours are blended by their alpha, while the target's alpha builds up as coverage: 0.5
    // drawn over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);

    program_->Use();
    glUniform2f(logicalSizeUniform_, static_cast<float>(viewport_.logicalWidth), static_cast<float>(viewport_.logicalHeight));
    glUniform1i(textureUniform_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    const std::size_t bytes = vertices_.size() * sizeof(Vertex);
    // Grows to at least double, so a slowly growing interface does not change the size every
    // frame: from 100 KB, a need of 120 gives 200 and a need of 250 gives 250. It never shrinks.
    if (bytes > bufferBytes_) bufferBytes_ = std::max(bytes, bufferBytes_ * 2);
    // A fresh store each pass, so the driver never waits for the previous frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferBytes_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
    for (const Batch& batch : batches_) {
        if (batch.count == 0) continue;
        if (batch.clipped) {
            glEnable(GL_SCISSOR_TEST);
            Scissor(batch.clip);
        } else {
            // Needed for every unclipped batch, since the batch before it or the caller may have
            // left the scissor test on.
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, batch.texture);
        glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
        ++drawCalls_;
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (depthTest) glEnable(GL_DEPTH_TEST);
    if (cullFace) glEnable(GL_CULL_FACE);
    if (!blend) glDisable(GL_BLEND);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

}  // namespace platform
