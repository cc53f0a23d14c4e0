#pragma once
// The one reading of UTF-8 that the game's client and the game-backend service share: a code
// point is a shortest-form sequence of one to four bytes below U+110000 that is not a
// surrogate; anything else is not UTF-8. It decodes, checks, counts and cuts text; what a
// character may be (a nickname's letters, an invisible mark) is for the callers to decide.
// It depends on nothing but the standard library, so the service can link it without the game.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace text {

class Utf8 {
public:
    // The code point that starts at byte `at`, stepping `at` past it; nothing (and `at`
    // unmoved) when the bytes there are not UTF-8.
    static std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& at);
    static bool IsValid(std::string_view text);
    // Characters of valid text: every byte that does not continue a sequence.
    static std::size_t CodePointCount(std::string_view text);
    // The longest start of `text` of at most `maxBytes` bytes made of whole characters; it also
    // stops before the first byte that is not UTF-8, so the cut is always valid text.
    static std::string_view Prefix(std::string_view text, std::size_t maxBytes);
};

}  // namespace text
