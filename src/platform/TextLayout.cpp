/*
 * Fits rich text into a pixel box and leaves the result in members for the caller to read. The
 * tags are parsed first; the plain text is then split at newlines and wrapped, at smaller sizes if
 * the first does not fit, and cut as a last resort. Composing comes last: it crosses the chosen
 * lines with the colour runs to build the display string and its pieces. Lines and runs are byte
 * ranges of the plain text, while pieces are byte ranges of the display string. One set of buffers
 * serves both fitting and measuring, so each call replaces the previous result.
 */
#include "platform/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <SDL.h>
#include <SDL_ttf.h>

namespace platform {

namespace {

constexpr std::string_view kEllipsis = "…";

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

std::size_t NextBoundary(std::string_view s, std::size_t i) {
    ++i;
    while (i < s.size() && IsContinuation(s[i])) ++i;
    return i;
}

std::size_t PreviousBoundary(std::string_view s, std::size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && IsContinuation(s[i])) --i;
    return i;
}

// The code point starting at byte i; a broken sequence reads as its first byte.
char32_t CodePointAt(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    const std::size_t end = NextBoundary(s, i);
    int length = 1;
    char32_t value = lead;
    if (lead >= 0xF0u) {
        length = 4;
        value = lead & 0x07u;
    } else if (lead >= 0xE0u) {
        length = 3;
        value = lead & 0x0Fu;
    } else if (lead >= 0xC0u) {
        length = 2;
        value = lead & 0x1Fu;
    }
    // The bytes found must match the length the lead byte promises, or the lead byte alone is
    // returned. For "…" (E2 80 A6) the lead gives 2, then 2 * 64 + 0 = 128, then 128 * 64 + 0x26 =
    // 0x2026.
    if (end - i != static_cast<std::size_t>(length)) return lead;
    for (std::size_t k = i + 1; k < end; ++k) value = (value << 6) | (static_cast<unsigned char>(s[k]) & 0x3Fu);
    return value;
}

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; }

// Letters of scripts written without spaces between words (Hangul syllables and jamo, kana,
// CJK ideographs and their punctuation, full-width forms): a line may break on either side.
bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Marks that close a phrase and must not begin a line.
bool IsClosing(char32_t c) {
    switch (c) {
        case U'.': case U',': case U'!': case U'?': case U':': case U';': case U')': case U']': case U'}':
        case U'%': case U'\u2026': case U'\u3001': case U'\u3002': case U'\u300D': case U'\u300F': case U'\uFF09':
            return true;
        default:
            return false;
    }
}

// A line may end just before byte `at` (a code point boundary after `start`).
bool CanBreakBefore(std::string_view s, std::size_t start, std::size_t at) {
    if (at <= start || at >= s.size()) return at > start;
    const char32_t next = CodePointAt(s, at);
    const char32_t previous = CodePointAt(s, PreviousBoundary(s, at));
    if (IsSpace(next)) return true;
    // Tested before the look at the previous letter, so a closing mark is not sent to a new line
    // even after a space or a wide letter.
    if (IsClosing(next)) return false;
    return IsSpace(previous) || IsWide(previous) || IsWide(next);
}

std::size_t TrimSpacesBack(std::string_view s, std::size_t begin, std::size_t end) {
    while (end > begin) {
        const std::size_t previous = PreviousBoundary(s, end);
        if (previous < begin || !IsSpace(CodePointAt(s, previous))) break;
        end = previous;
    }
    return end;
}

std::size_t SkipSpaces(std::string_view s, std::size_t at, std::size_t end) {
    while (at < end && IsSpace(CodePointAt(s, at))) at = NextBoundary(s, at);
    return at;
}

// Checks that the path is a regular file, without opening it; a file SDL_ttf cannot open shows up
// later, in Font. The error_code form keeps filesystem exceptions from replacing TextError.
void CheckReadable(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        throw TextError("font file missing: " + path + " (the Nanum fonts come with the fonts-nanum package)");
    }
}

}  // namespace

TextLayout::TextLayout(FontFiles files) : files_(std::move(files)) {
    CheckReadable(files_.regular);
    CheckReadable(files_.bold);
    if (TTF_Init() != 0) throw TextError(std::string("SDL_ttf cannot start: ") + TTF_GetError());
}

TextLayout::~TextLayout() {
    // Fonts must be closed while SDL_ttf is still running, hence before TTF_Quit.
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    TTF_Quit();
}

TTF_Font* TextLayout::Font(int pixelSize, bool bold) {
    // Clamped before the key is made, so sizes of 0 and below share the 1 pixel font. Opened fonts
    // stay in fonts_ until destruction, which keeps font_ valid between calls.
    pixelSize = std::max(pixelSize, 1);
    const auto key = std::make_pair(pixelSize, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const std::string& path = bold ? files_.bold : files_.regular;
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (font == nullptr) throw TextError("font file cannot be read: " + path + ": " + TTF_GetError());
    fonts_.emplace(key, font);
    return font;
}

int TextLayout::Width(TTF_Font* font, std::string_view text) {
    if (text.empty()) return 0;
    // SDL_ttf wants a terminated string and a view may end in mid-text, so it is copied. `text`
    // must therefore not point into scratch_.
    scratch_.assign(text);
    int w = 0;
    int h = 0;
    TTF_SizeUTF8(font, scratch_.c_str(), &w, &h);
    return w;
}

int TextLayout::BlockHeight(TTF_Font* font, int lines) const {
    // The last line counts its full height, the others the line pitch: with pitch 20 and height
    // 18, three lines take 2 * 20 + 18 = 58.
    return lines <= 0 ? 0 : (lines - 1) * TTF_FontLineSkip(font) + TTF_FontHeight(font);
}

void TextLayout::BreakParagraph(TTF_Font* font, std::size_t begin, std::size_t end, int width) {
    const std::string_view plain = rich_.plain();
    // An empty paragraph still yields a line, so blank lines keep their height and an empty label
    // has one line.
    if (width <= 0 || begin == end || Width(font, plain.substr(begin, end - begin)) <= width) {
        lines_.push_back(Line{begin, end, 0, false});
        return;
    }
    std::size_t start = begin;
    while (start < end) {
        const std::size_t trimmedEnd = TrimSpacesBack(plain, start, end);
        if (Width(font, plain.substr(start, trimmedEnd - start)) <= width) {
            lines_.push_back(Line{start, trimmedEnd, 0, false});
            return;
        }
        boundaries_.clear();
        for (std::size_t at = NextBoundary(plain, start); at <= end; at = NextBoundary(plain, at)) {
            boundaries_.push_back(at);
            if (at == end) break;
        }
        // The longest prefix that fits; at least one letter per line.
        std::size_t low = 0;
        std::size_t high = boundaries_.size();
        // Binary search on the number of letters: `low` letters fit (0 is untested), `high` do
        // not. With 10 letters of which 6 fit, it tries 5, 7 and 6. It relies on a longer prefix
        // not being narrower.
        while (low + 1 < high) {
            const std::size_t mid = (low + high) / 2;
            if (Width(font, plain.substr(start, boundaries_[mid - 1] - start)) <= width) {
                low = mid;
            } else {
                high = mid;
            }
        }
        std::size_t fit = low == 0 ? boundaries_[0] : boundaries_[low - 1];
        std::size_t lineEnd = fit;
        // Steps back from the longest fit to a permitted break; if there is none, the word is
        // split at the fit. When 8 letters of "hello world" fit, the break found is before "w",
        // and trimming leaves "hello". Since lineEnd is past `start` either way, the loop
        // advances.
        for (std::size_t k = low; k > 0; --k) {
            if (CanBreakBefore(plain, start, boundaries_[k - 1])) {
                lineEnd = boundaries_[k - 1];
                break;
            }
        }
        lines_.push_back(Line{start, TrimSpacesBack(plain, start, lineEnd), 0, false});
        start = SkipSpaces(plain, lineEnd, end);
    }
}

bool TextLayout::Layout(TTF_Font* font, int boxWidth, int boxHeight) {
    lines_.clear();
    const std::string_view plain = rich_.plain();
    std::size_t begin = 0;
    while (true) {
        const std::size_t newline = plain.find('\n', begin);
        const std::size_t end = newline == std::string_view::npos ? plain.size() : newline;
        BreakParagraph(font, begin, end, boxWidth);
        if (newline == std::string_view::npos) break;
        begin = newline + 1;
    }
    bool fits = boxHeight <= 0 || BlockHeight(font, static_cast<int>(lines_.size())) <= boxHeight;
    for (Line& line : lines_) {
        line.width = Width(font, plain.substr(line.begin, line.end - line.begin));
        // Wrapping puts at least one letter on a line, so a letter wider than the box can still
        // overflow; this makes Shrink try a smaller size.
        if (boxWidth > 0 && line.width > boxWidth) fits = false;
    }
    return fits;
}

void TextLayout::Cut(TTF_Font* font, int boxWidth, int boxHeight) {
    const std::string_view plain = rich_.plain();
    std::size_t keep = lines_.size();
    if (boxHeight > 0) {
        // The inverse of BlockHeight: a box of 60 with height 18 and pitch 20 gives 42 / 20 = 2
        // extra lines, so 3 are kept. One line stays even when the box is too low for it.
        const int extra = (boxHeight - TTF_FontHeight(font)) / std::max(TTF_FontLineSkip(font), 1);
        keep = static_cast<std::size_t>(std::max(1, 1 + std::max(extra, 0)));
    }
    Line* last = nullptr;
    if (keep < lines_.size()) {
        lines_.resize(keep);
        last = &lines_.back();
    } else {
        for (Line& line : lines_) {
            if (boxWidth > 0 && line.width > boxWidth) {
                last = &line;
                break;
            }
        }
        // Here the lines fit in height but one is too wide; it becomes the last and those after it
        // are dropped. Shrinking the vector leaves `last` valid.
        if (last != nullptr) lines_.resize(static_cast<std::size_t>(last - lines_.data()) + 1);
    }
    if (last == nullptr) return;
    // Without a width limit the whole line stays and the ellipsis follows it. If the ellipsis
    // alone is wider than the box, room is negative and no letter is kept.
    const int room = boxWidth > 0 ? boxWidth - Width(font, kEllipsis) : last->width;
    std::size_t end = last->begin;
    for (std::size_t at = last->begin; at < last->end;) {
        const std::size_t next = NextBoundary(plain, at);
        if (Width(font, plain.substr(last->begin, next - last->begin)) > room) break;
        end = next;
        at = next;
    }
    last->end = TrimSpacesBack(plain, last->begin, end);
    last->ellipsis = true;
}

int TextLayout::Shrink(const TextRequest& request, TTF_Font*& font) {
    const int size = std::max(request.pixelSize, 1);
    font = Font(size, request.bold);
    if (Layout(font, request.boxWidth, request.boxHeight)) return size;
    // A 24 pixel label has its floor at 15 (14.4 rounded up), so sizes 15 to 23 are searched for
    // the largest that fits. If that is 20, the trials are 19, 21 and 20.
    const int floor = std::max(kMinPixelSize, static_cast<int>(std::ceil(static_cast<float>(size) * kShrinkFloor)));
    int low = floor;
    int high = size - 1;
    int best = 0;
    while (low <= high) {
        const int mid = (low + high) / 2;
        if (Layout(Font(mid, request.bold), request.boxWidth, request.boxHeight)) {
            best = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    // A label asked for below the floor keeps its own size rather than growing.
    const int used = best > 0 ? best : std::min(floor, size);
    font = Font(used, request.bold);
    // The last trial may have been at another size, so lines_ must be rebuilt for the chosen font
    // before cutting or composing.
    Layout(font, request.boxWidth, request.boxHeight);
    if (best == 0) Cut(font, request.boxWidth, request.boxHeight);
    return used;
}

void TextLayout::Compose(TTF_Font* font) {
    const std::string_view plain = rich_.plain();
    display_.clear();
    pieces_.clear();
    const auto& runs = rich_.runs();
    for (std::size_t index = 0; index < lines_.size(); ++index) {
        Line& line = lines_[index];
        const int lineNumber = static_cast<int>(index);
        line.displayBegin = display_.size();
        for (const RichText::Run& run : runs) {
            const std::size_t from = std::max(run.begin, line.begin);
            const std::size_t to = std::min(run.end, line.end);
            if (from >= to) continue;
            const std::size_t at = display_.size();
            display_.append(plain.substr(from, to - from));
            pieces_.push_back(Piece{lineNumber, at, display_.size(), run.tinted, run.color});
        }
        if (line.ellipsis) {
            const std::size_t at = display_.size();
            display_.append(kEllipsis);
            // The ellipsis joins the line's last piece and takes its colour. The line check stops
            // it from extending a piece of an earlier line when this one has no text.
            if (!pieces_.empty() && pieces_.back().line == lineNumber) {
                pieces_.back().end = display_.size();
            } else {
                pieces_.push_back(Piece{lineNumber, at, display_.size(), false, glm::vec4(1.0f)});
            }
        }
        line.displayEnd = display_.size();
        // Measured again because the ellipsis has changed the line since Layout.
        line.width = Width(font, std::string_view(display_).substr(line.displayBegin, line.displayEnd - line.displayBegin));
    }
}

int TextLayout::Fit(const TextRequest& request) {
    rich_.Parse(request.text);
    const int used = Shrink(request, font_);
    Compose(font_);
    return used;
}

// Uses font_, which is null until the first Fit or Measure; lineHeight and height depend on that
// call too.
int TextLayout::Width(std::string_view text) { return Width(font_, text); }

int TextLayout::lineHeight() const { return TTF_FontLineSkip(font_); }

int TextLayout::height() const { return BlockHeight(font_, static_cast<int>(lines_.size())); }

glm::ivec2 TextLayout::Measure(std::string_view text, int pixelSize, bool bold, int wrapWidth) {
    rich_.Parse(text);
    font_ = Font(pixelSize, bold);
    // A height of 0 means no limit, and the result is ignored: measuring neither shrinks nor cuts.
    Layout(font_, wrapWidth, 0);
    Compose(font_);
    int width = 0;
    for (const Line& line : lines_) width = std::max(width, line.width);
    return {width, height()};
}

}  // namespace platform
