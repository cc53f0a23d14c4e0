#pragma once
// Turns the game's UTF-8 labels into textures: it opens the Nanum fonts at each pixel size
// asked for (and keeps them), lays a label out to its box (colour runs from RichText, lines
// broken at '\n', Korean wrapped at any syllable and other scripts at spaces), makes it fit
// (wrap, then shrink down to a floor, then cut the last line with "…") and rasterises the
// result ONCE into a GL texture that is reused for as long as the same label is asked for. A
// label left unused for kEvictAfterFrames frames is let go. The texture holds white coverage;
// colours are given per span at draw time, so a colour fade never rasterises again. Placing
// the spans in a box (alignment) is done here as well; drawing them is UiRenderer's job.
//
// Sizes are drawable pixels: the renderer asks for the logical size times the viewport scale,
// so text stays crisp in a large window. Rasterising needs a current GL context; measuring
// does not.

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glad/gl.h>
#include <glm/glm.hpp>

#include "engine/Text.h"
#include "platform/RichText.h"

struct _TTF_Font;

namespace platform {

struct TextError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct FontFiles {
    std::string regular = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
    std::string bold = "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf";
};

// One label to lay out: what is written and the box it must stay inside, in drawable pixels.
// A box side of 0 or less leaves that direction unbounded (no wrapping, no shrinking).
struct TextRequest {
    std::string_view text;  // rich text, tags included
    int pixelSize = 14;
    bool bold = false;
    int boxWidth = 0;
    int boxHeight = 0;
};

// A laid-out, rasterised label. Pixel coordinates have the origin at the top left of the
// block, y down; the texture's first row is the block's top row.
struct TextBlock {
    // One stretch of one line in one colour, and where its pixels are in the texture.
    struct Span {
        int line = 0;
        glm::ivec2 offset{0};  // of its top left in the block
        glm::ivec2 size{0};
        bool tinted = false;   // coloured by a tag; otherwise the label's colour
        glm::vec4 color{1.0f};
    };

    GLuint texture = 0;
    glm::ivec2 textureSize{0};
    // Texture coordinates of a patch of white texels, so solid quads can share the texture.
    glm::vec2 whiteTexel{0.0f};
    // The size the label came out at after shrinking to fit, and its line pitch.
    int pixelSize = 0;
    int lineHeight = 0;
    std::vector<int> lineWidths;
    std::vector<Span> spans;
    glm::ivec2 size{0};  // of the text itself (widest line, every line)
    bool cut = false;    // lines or letters were left out and "…" put in their place
};

class TextCache {
public:
    static constexpr int kEvictAfterFrames = 180;   // frames unused before a label's texture goes (3 s at 60 fps)
    static constexpr float kShrinkFloor = 0.6f;     // smallest size a label shrinks to, as a fraction of its own
    static constexpr int kMinPixelSize = 8;         // drawable pixels; no label shrinks below this

    // Throws TextError naming the font file that is missing or cannot be read.
    explicit TextCache(FontFiles files = {});
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The label laid out and rasterised, from the cache when it was asked for before. The
    // reference stays valid until the label is evicted (EndFrame) or the cache is destroyed.
    const TextBlock& Get(const TextRequest& request);

    // Width and height in pixels of the text (tags taken out) at `pixelSize`, wrapped to
    // `wrapWidth` when it is positive. No texture is made.
    glm::ivec2 Measure(std::string_view text, int pixelSize, bool bold, int wrapWidth = 0);

    // Where each span of `block` goes in a box (drawable pixels, origin top left, y down):
    // lines aligned across, the block aligned up and down. `out` is cleared and refilled.
    struct Placed {
        glm::vec2 min{0.0f};  // top left in the box's space
        glm::vec2 max{0.0f};
        glm::vec2 uvMin{0.0f};
        glm::vec2 uvMax{0.0f};
        const TextBlock::Span* span = nullptr;
    };
    static void Arrange(const TextBlock& block, glm::vec2 boxMin, glm::vec2 boxSize, engine::Text::Alignment alignment,
                        std::vector<Placed>& out);

    // Ends a drawn frame: labels not asked for in the last kEvictAfterFrames frames are let go.
    void EndFrame();

    // Labels rasterised since the cache was made, and labels held now.
    int rasterisations() const { return rasterisations_; }
    int entries() const { return static_cast<int>(entries_.size()); }

private:
    struct Key {
        std::string text;
        int pixelSize;
        bool bold;
        int boxWidth;
        int boxHeight;
    };
    struct KeyView {
        std::string_view text;
        int pixelSize;
        bool bold;
        int boxWidth;
        int boxHeight;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const KeyView& key) const;
        std::size_t operator()(const Key& key) const;
    };
    struct KeyEqual {
        using is_transparent = void;
        static KeyView View(const Key& key) { return {key.text, key.pixelSize, key.bold, key.boxWidth, key.boxHeight}; }
        static KeyView View(const KeyView& key) { return key; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const KeyView x = View(a);
            const KeyView y = View(b);
            return x.text == y.text && x.pixelSize == y.pixelSize && x.bold == y.bold && x.boxWidth == y.boxWidth &&
                   x.boxHeight == y.boxHeight;
        }
    };
    struct Entry {
        TextBlock block;
        std::uint64_t lastUsed = 0;
    };
    // A line of the layout: bytes of the plain text, whether it ends in the ellipsis, and
    // once composed its bytes of display_ and its width.
    struct Line {
        std::size_t begin = 0;
        std::size_t end = 0;
        int width = 0;
        bool ellipsis = false;
        std::size_t displayBegin = 0;
        std::size_t displayEnd = 0;
    };
    // A coloured piece of a line: bytes of display_.
    struct Piece {
        int line = 0;
        std::size_t begin = 0;
        std::size_t end = 0;
        bool tinted = false;
        glm::vec4 color{1.0f};
    };

    _TTF_Font* Font(int pixelSize, bool bold);
    int Width(_TTF_Font* font, std::string_view text);
    // Lays rich_ out at one size into lines_ and pieces_ (display_ holds their bytes); true
    // when it fits the box.
    bool Layout(_TTF_Font* font, int boxWidth, int boxHeight);
    // Breaks one paragraph of plain text into lines no wider than `width` (unbounded when 0).
    void BreakParagraph(_TTF_Font* font, std::size_t begin, std::size_t end, int width);
    // Keeps the lines that fit `boxHeight` and ends the last one with the ellipsis inside
    // `boxWidth`.
    void Cut(_TTF_Font* font, int boxWidth, int boxHeight);
    int BlockHeight(_TTF_Font* font, int lines) const;
    // Copies the lines' text into display_ (with the ellipsis where cut) and splits them into
    // pieces_ by colour.
    void Compose(_TTF_Font* font);
    // Lays out the request, shrinking and cutting as needed; returns the size used.
    int Fit(const TextRequest& request, _TTF_Font*& font);
    void Rasterise(_TTF_Font* font, int pixelSize, TextBlock& block);

    FontFiles files_;
    std::map<std::pair<int, bool>, _TTF_Font*> fonts_;
    std::unordered_map<Key, Entry, KeyHash, KeyEqual> entries_;
    std::uint64_t frame_ = 0;
    int rasterisations_ = 0;

    // Scratch storage of a layout, kept between labels.
    RichText rich_;
    std::string display_;
    std::string scratch_;
    std::vector<std::size_t> boundaries_;
    std::vector<Line> lines_;
    std::vector<Piece> pieces_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace platform
