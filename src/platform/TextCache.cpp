/*
 * Turns a label request into a texture whose alpha channel holds the text's coverage, and works
 * out where its stretches of text land in a box. A request is looked up by text, size, weight and
 * box; on a miss the shared layout object fits it, and the result is rasterised at once, before
 * another label can overwrite that layout. A frame counter stamps each use, and closing a frame
 * deletes textures whose stamp is too old. Creating and deleting them needs the GL context
 * current, destruction included.
 */
#include "platform/TextCache.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/Log.h"

namespace platform {

namespace {

constexpr int kWhitePatch = 3;  // texels on a side of the white patch under the text (linear filtering reads neighbours)
constexpr SDL_Color kWhite{255, 255, 255, 255};

}  // namespace

// Folds the four numbers into the text's hash one after another. The owned Key is hashed through
// the same view, because a lookup by KeyView must reach the bucket where the Key was stored.
std::size_t TextCache::KeyHash::operator()(const KeyView& key) const {
    std::size_t h = std::hash<std::string_view>{}(key.text);
    for (const int part : {key.pixelSize, key.bold ? 1 : 0, key.boxWidth, key.boxHeight}) {
        h ^= std::hash<int>{}(part) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    }
    return h;
}

std::size_t TextCache::KeyHash::operator()(const Key& key) const { return (*this)(KeyEqual::View(key)); }

TextCache::TextCache(FontFiles files) : layout_(std::move(files)) {}

TextCache::~TextCache() {
    for (auto& [key, entry] : entries_) glDeleteTextures(1, &entry.block.texture);
}

glm::ivec2 TextCache::Measure(std::string_view text, int pixelSize, bool bold, int wrapWidth) {
    return layout_.Measure(text, pixelSize, bold, wrapWidth);
}

// The key holds the size asked for, not the size after shrinking, so a repeated request is found
// without running the layout again.
const TextBlock& TextCache::Get(const TextRequest& request) {
    const KeyView view{request.text, request.pixelSize, request.bold, request.boxWidth, request.boxHeight};
    if (auto it = entries_.find(view); it != entries_.end()) {
        it->second.lastUsed = frame_;
        return it->second.block;
    }
    const int used = layout_.Fit(request);
    Entry entry;
    entry.lastUsed = frame_;
    Rasterise(used, entry.block);
    ++rasterisations_;
    // The owned copy of the text is made here, on a miss. Entries of an unordered_map stay put
    // when it rehashes, so references returned earlier survive this insertion.
    const auto placed = entries_.emplace(
        Key{std::string(request.text), request.pixelSize, request.bold, request.boxWidth, request.boxHeight},
        std::move(entry));
    return placed.first->second.block;
}

// Reads lines, pieces and font from layout_, so it must follow Fit with no other layout call
// between them.
void TextCache::Rasterise(int pixelSize, TextBlock& block) {
    const auto& lines = layout_.lines();
    const int lineHeight = layout_.lineHeight();
    block.pixelSize = pixelSize;
    block.lineHeight = lineHeight;
    block.cut = std::any_of(lines.begin(), lines.end(), [](const TextLayout::Line& line) { return line.ellipsis; });
    block.lineWidths.clear();
    int widest = 0;
    for (const TextLayout::Line& line : lines) {
        block.lineWidths.push_back(line.width);
        widest = std::max(widest, line.width);
    }
    const int textHeight = layout_.height();
    block.size = {widest, textHeight};

    // Each piece is rendered on its own, white, and its coverage copied into the block.
    std::vector<SDL_Surface*> surfaces;
    block.spans.clear();
    int right = kWhitePatch;
    const std::string_view display(layout_.display());
    for (const TextLayout::Piece& piece : layout_.pieces()) {
        const TextLayout::Line& line = lines[static_cast<std::size_t>(piece.line)];
        const int x = layout_.Width(display.substr(line.displayBegin, piece.begin - line.displayBegin));
        scratch_.assign(display.substr(piece.begin, piece.end - piece.begin));
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(layout_.font(), scratch_.c_str(), kWhite);
        SDL_Surface* rgba = rendered != nullptr ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        SDL_FreeSurface(rendered);
        if (rgba == nullptr) {
            engine::Log::Warning("text piece cannot be rendered: " + scratch_ + ": " + TTF_GetError());
            // Skipping before either list grows keeps surfaces and block.spans paired by index for
            // the copy below.
            continue;
        }
        surfaces.push_back(rgba);
        TextBlock::Span span;
        span.line = piece.line;
        span.offset = {x, piece.line * lineHeight};
        span.size = {rgba->w, rgba->h};
        span.tinted = piece.tinted;
        span.color = piece.color;
        block.spans.push_back(span);
        right = std::max(right, x + rgba->w);
    }
    const int width = right;
    // The patch gets rows of its own below the text: a block 20 high whose pieces end at 50 gives
    // a 50 by 23 texture, with the patch in rows 20 to 22 and whiteTexel at its middle, (1.5/50,
    // 21.5/23).
    const int height = std::max(textHeight, 1) + kWhitePatch;
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u, 255u);
    // Colour stays white even where alpha is zero, so linear filtering at a letter's edge brings
    // in no dark fringe.
    for (std::size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 0u;
    for (std::size_t s = 0; s < surfaces.size(); ++s) {
        SDL_Surface* surface = surfaces[s];
        const TextBlock::Span& span = block.spans[s];
        const int rows = std::min(surface->h, height - span.offset.y);
        const int columns = std::min(surface->w, width - span.offset.x);
        for (int y = 0; y < rows; ++y) {
            const auto* source = static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
            std::uint8_t* target = pixels_.data() +
                                   (static_cast<std::size_t>(span.offset.y + y) * static_cast<std::size_t>(width) +
                                    static_cast<std::size_t>(span.offset.x)) * 4u;
            // Taking the larger coverage lets neighbouring pieces or lines overlap without the
            // later one's transparent pixels erasing the earlier one's ink.
            for (int x = 0; x < columns; ++x) target[x * 4 + 3] = std::max(target[x * 4 + 3], source[x * 4 + 3]);
        }
        SDL_FreeSurface(surface);
    }
    const int patchTop = height - kWhitePatch;
    for (int y = patchTop; y < height; ++y) {
        for (int x = 0; x < kWhitePatch; ++x) {
            pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4u + 3u] = 255u;
        }
    }

    glGenTextures(1, &block.texture);
    glBindTexture(GL_TEXTURE_2D, block.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    block.textureSize = {width, height};
    block.whiteTexel = {(static_cast<float>(kWhitePatch) * 0.5f) / static_cast<float>(width),
                        (static_cast<float>(patchTop) + static_cast<float>(kWhitePatch) * 0.5f) / static_cast<float>(height)};
}

void TextCache::Arrange(const TextBlock& block, glm::vec2 boxMin, glm::vec2 boxSize, engine::Text::Alignment alignment,
                        std::vector<Placed>& out) {
    out.clear();
    static_assert(static_cast<int>(engine::Text::Alignment::MiddleCenter) == 4 &&
                  static_cast<int>(engine::Text::Alignment::LowerRight) == 8);
    const int column = static_cast<int>(alignment) % 3;  // left, centre, right
    const int row = static_cast<int>(alignment) / 3;     // upper, middle, lower
    // Row 0, 1 or 2 takes none, half or all of the spare height. Rounding keeps texels on whole
    // pixels. Text taller than the box makes the spare negative, so centred text overhangs both
    // edges.
    const float top = std::round(boxMin.y + (boxSize.y - static_cast<float>(block.size.y)) * 0.5f * static_cast<float>(row));
    const glm::vec2 texture(block.textureSize);
    for (const TextBlock::Span& span : block.spans) {
        const float lineWidth = static_cast<float>(block.lineWidths[static_cast<std::size_t>(span.line)]);
        // Worked out from the line's own width: a 40 pixel line centred in a 100 pixel box starts
        // 30 pixels in.
        const float left = std::round(boxMin.x + (boxSize.x - lineWidth) * 0.5f * static_cast<float>(column));
        Placed placed;
        placed.min = glm::vec2(left, top) + glm::vec2(span.offset);
        placed.max = placed.min + glm::vec2(span.size);
        placed.uvMin = glm::vec2(span.offset) / texture;
        placed.uvMax = glm::vec2(span.offset + span.size) / texture;
        placed.span = &span;
        out.push_back(placed);
    }
}

void TextCache::EndFrame() {
    ++frame_;
    std::erase_if(entries_, [this](auto& item) {
        // lastUsed is never ahead of frame_, so the unsigned difference cannot wrap. A label last
        // used at frame 10 is kept while the counter is at most 190 and goes at 191.
        if (frame_ - item.second.lastUsed <= static_cast<std::uint64_t>(kEvictAfterFrames)) return false;
        glDeleteTextures(1, &item.second.block.texture);
        return true;
    });
}

}  // namespace platform
