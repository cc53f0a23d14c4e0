/*
 * Splits a label into plain bytes and coloured runs in one left-to-right pass. Parse takes each
 * accepted tag off the input and changes only the colour stack; other bytes go to Emit, which
 * appends them and either lengthens the last run or starts a new one. Run offsets count bytes of
 * the stripped text, not of the source.
 */
#include "platform/RichText.h"

#include <optional>

namespace platform {

namespace {

constexpr std::string_view kOpenTag = "<color=#";
constexpr std::string_view kCloseTag = "</color>";

std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// The colour of an opening tag at the start of `text` and the tag's length, or nothing when
// the text does not start with a well-formed opening tag.
std::optional<std::pair<glm::vec4, std::size_t>> OpeningTag(std::string_view text) {
    if (!text.starts_with(kOpenTag)) return std::nullopt;
    const std::size_t close = text.find('>', kOpenTag.size());
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view digits = text.substr(kOpenTag.size(), close - kOpenTag.size());
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
    glm::vec4 color{1.0f};
    // Two digits make one channel: "80" gives 8 * 16 + 0 = 128, stored as 128 / 255, about 0.5.
    // With six digits the loop stops after three channels and alpha keeps its 1.0.
    for (std::size_t channel = 0; channel * 2 < digits.size(); ++channel) {
        const auto high = HexDigit(digits[channel * 2]);
        const auto low = HexDigit(digits[channel * 2 + 1]);
        if (!high || !low) return std::nullopt;
        color[static_cast<glm::length_t>(channel)] = static_cast<float>(*high * 16 + *low) / 255.0f;
    }
    return std::make_pair(color, close + 1);
}

}  // namespace

void RichText::Parse(std::string_view source) {
    plain_.clear();
    runs_.clear();
    // A tag left open in the previous label must not tint this one.
    colors_.clear();
    lineCount_ = 1;
    std::size_t i = 0;
    while (i < source.size()) {
        const std::string_view rest = source.substr(i);
        if (rest[0] == '<') {
            if (const auto tag = OpeningTag(rest)) {
                colors_.push_back(tag->first);
                i += tag->second;
                continue;
            }
            // With no colour open, a closing tag stays in the text, so the stack is never popped
            // while empty.
            if (!colors_.empty() && rest.starts_with(kCloseTag)) {
                colors_.pop_back();
                i += kCloseTag.size();
                continue;
            }
        }
        Emit(rest[0]);
        ++i;
    }
}

void RichText::Emit(char c) {
    plain_.push_back(c);
    if (c == '\n') {
        ++lineCount_;
        return;
    }
    const std::size_t at = plain_.size() - 1;
    const bool tinted = !colors_.empty();
    const glm::vec4 color = tinted ? colors_.back() : glm::vec4(1.0f);
    if (!runs_.empty()) {
        Run& last = runs_.back();
        // A line break takes a byte but no run, so the next byte no longer meets last.end.
        // Comparing tinted keeps text under a white tag apart from untagged text, which has the
        // same colour value.
        if (last.end == at && last.line == lineCount_ - 1 && last.tinted == tinted && last.color == color) {
            last.end = at + 1;
            return;
        }
    }
    runs_.push_back(Run{at, at + 1, lineCount_ - 1, tinted, color});
}

}  // namespace platform
