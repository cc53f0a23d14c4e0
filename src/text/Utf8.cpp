/*
 * Decodes UTF-8 one code point at a time. Validation and cutting both step through the same
 * decoder, so they agree on what is well formed, while counting looks only at each byte's top two
 * bits and therefore gives a true count only for valid text.
 */
#include "text/Utf8.h"

namespace text {

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

}  // namespace

std::optional<char32_t> Utf8::NextCodePoint(std::string_view text, std::size_t& at) {
    if (at >= text.size()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    char32_t point = 0;
    if ((lead & 0xE0u) == 0xC0u) {
        length = 2;
        point = lead & 0x1Fu;
    } else if ((lead & 0xF0u) == 0xE0u) {
        length = 3;
        point = lead & 0x0Fu;
    } else if ((lead & 0xF8u) == 0xF0u) {
        length = 4;
        point = lead & 0x07u;
    } else {
        return std::nullopt;
    }
    // `at` is below the size here, so the subtraction cannot wrap; a sequence cut off by the end
    // of the text is refused before its missing bytes are read.
    if (text.size() - at < length) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if (!IsContinuation(next)) return std::nullopt;
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
        point = (point << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and points past the last plane are not UTF-8.
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // The bytes C0 80 decode to 0, which is below the two-byte minimum of 0x80, so they are
    // refused here.
    if (point < smallest || point > kLastCodePoint || (point >= kFirstSurrogate && point <= kLastSurrogate)) {
        return std::nullopt;
    }
    at += length;
    return point;
}

bool Utf8::IsValid(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        if (!NextCodePoint(text, at)) return false;
    }
    return true;
}

std::size_t Utf8::CodePointCount(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) {
        if (!IsContinuation(static_cast<unsigned char>(byte))) ++count;
    }
    return count;
}

std::string_view Utf8::Prefix(std::string_view text, std::size_t maxBytes) {
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size() && at < maxBytes;) {
        // The decoder may step past the limit, so `end` keeps the last boundary that fitted: "a"
        // followed by a three-byte character, cut at 3, moves `at` to 4 and leaves "a".
        if (!NextCodePoint(text, at) || at > maxBytes) break;
        end = at;
    }
    return text.substr(0, end);
}

}  // namespace text
