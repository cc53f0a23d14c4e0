#pragma once
// Keeps the game's labels as GL textures: a label laid out by TextLayout is rasterised ONCE
// (white coverage; colours are given per span at draw time, so a colour fade never rasterises
// again) and reused for as long as the same label is asked for; a label left unused for
// kEvictAfterFrames frames is let go. It also places a label's spans in a box by alignment;
// drawing them is UiRenderer's job. Sizes are drawable pixels: the renderer asks for the
// logical size times the viewport scale, so text stays crisp in a large window.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glad/gl.h>
#include <glm/glm.hpp>

#include "engine/Text.h"
#include "platform/TextLayout.h"

namespace platform {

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
    static constexpr int kEvictAfterFrames = 180;  // frames unused before a label's texture goes (3 s at 60 fps)

    // Throws TextError naming the font file that is missing or cannot be read.
    explicit TextCache(FontFiles files = {});
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The label laid out and rasterised, from the cache when it was asked for before (no
    // allocation then). Rasterising needs a current GL context. The reference stays valid
    // until the label is evicted (EndFrame) or the cache is destroyed.
    const TextBlock& Get(const TextRequest& request);

    // TextLayout::Measure: no texture is made.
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
    void Rasterise(int pixelSize, TextBlock& block);

    TextLayout layout_;
    std::unordered_map<Key, Entry, KeyHash, KeyEqual> entries_;
    std::uint64_t frame_ = 0;
    int rasterisations_ = 0;

    // Storage of a rasterisation, kept between labels.
    std::string scratch_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace platform
