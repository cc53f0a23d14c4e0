#pragma once
// Lays the game's labels out in the Nanum fonts: it opens a font at each pixel size asked for
// (and keeps it), reads the colour runs (RichText), breaks lines at '\n' and wraps to the box
// (Korean at any syllable, other scripts at spaces, a word wider than the box between its
// letters), and makes the label fit: wrap, then shrink down to a floor, then keep the lines
// that fit and end the last with "…". It measures; it makes no texture (TextCache does).

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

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

// One label to lay out: what is written and the box it must stay inside, in pixels. A box side
// of 0 or less leaves that direction unbounded (no wrapping, no shrinking).
struct TextRequest {
    std::string_view text;  // rich text, tags included
    int pixelSize = 14;
    bool bold = false;
    int boxWidth = 0;
    int boxHeight = 0;
};

class TextLayout {
public:
    static constexpr float kShrinkFloor = 0.6f;  // smallest size a label shrinks to, as a fraction of its own
    static constexpr int kMinPixelSize = 8;      // pixels; no label shrinks below this

    // A line: its bytes of the plain text, whether it was cut, and its bytes of display() and
    // width in pixels.
    struct Line {
        std::size_t begin = 0;
        std::size_t end = 0;
        int width = 0;
        bool ellipsis = false;
        std::size_t displayBegin = 0;
        std::size_t displayEnd = 0;
    };
    // A stretch of one line in one colour: bytes of display().
    struct Piece {
        int line = 0;
        std::size_t begin = 0;
        std::size_t end = 0;
        bool tinted = false;  // coloured by a tag; otherwise the label's colour
        glm::vec4 color{1.0f};
    };

    // Throws TextError naming the font file that is missing or cannot be read.
    explicit TextLayout(FontFiles files = {});
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Lays the label out to fit its box; returns the pixel size it came out at. The result
    // (lines, pieces, display text, font) stays until the next call.
    int Fit(const TextRequest& request);

    // Width and height in pixels of the text (tags taken out) at `pixelSize`, wrapped to
    // `wrapWidth` when it is positive. It replaces the result of Fit.
    glm::ivec2 Measure(std::string_view text, int pixelSize, bool bold, int wrapWidth = 0);

    const std::string& display() const { return display_; }
    const std::vector<Line>& lines() const { return lines_; }
    const std::vector<Piece>& pieces() const { return pieces_; }
    // The font of the last layout, for rendering its pieces, its line pitch, and the height of
    // all its lines.
    _TTF_Font* font() const { return font_; }
    int lineHeight() const;
    int height() const;
    // Width of a text in the last layout's font.
    int Width(std::string_view text);

private:
    _TTF_Font* Font(int pixelSize, bool bold);
    int Width(_TTF_Font* font, std::string_view text);
    int BlockHeight(_TTF_Font* font, int lines) const;
    // Lays rich_ out at one size into lines_; true when it fits the box.
    bool Layout(_TTF_Font* font, int boxWidth, int boxHeight);
    // Breaks one paragraph of plain text into lines no wider than `width` (unbounded when 0).
    void BreakParagraph(_TTF_Font* font, std::size_t begin, std::size_t end, int width);
    // Keeps the lines that fit `boxHeight` and ends the last one with the ellipsis inside
    // `boxWidth`.
    void Cut(_TTF_Font* font, int boxWidth, int boxHeight);
    // Lays the request out, shrinking and cutting as needed; returns the size used.
    int Shrink(const TextRequest& request, _TTF_Font*& font);
    // Copies the lines' text into display_ (with the ellipsis where cut) and splits them into
    // pieces_ by colour.
    void Compose(_TTF_Font* font);

    FontFiles files_;
    std::map<std::pair<int, bool>, _TTF_Font*> fonts_;
    _TTF_Font* font_ = nullptr;

    // Storage of the layout, kept between labels.
    RichText rich_;
    std::string display_;
    std::string scratch_;
    std::vector<std::size_t> boundaries_;
    std::vector<Line> lines_;
    std::vector<Piece> pieces_;
};

}  // namespace platform
