/*
 * Checks the UTF-8 helpers from two sides: a table of byte sequences decoded one at a time, with
 * the read position and the validity check compared for each, and a mixed Korean and ASCII name
 * that is counted and cut at byte limits.
 */
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

using text::Utf8;

TEST(Utf8Test, DecodesShortestFormsAndRefusesEverythingElse) {
    struct Case {
        const char* name;
        std::string_view bytes;
        std::optional<char32_t> point;  // nothing: not UTF-8
    };
    // The refused rows have plausible bit patterns: C1 81 would give 0x41, which fits in one byte,
    // ED A0 80 would give the surrogate D800, and F4 90 80 80 would give 110000, one past the last
    // code point.
    const Case cases[] = {
        {"ASCII", "A", U'A'},
        {"two bytes", "\xC3\xA9", U'\u00E9'},
        {"a Hangul syllable", "\xEA\xB0\x80", U'\uAC00'},
        {"the last syllable", "\xED\x9E\xA3", U'\uD7A3'},
        {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600'},
        {"the last code point", "\xF4\x8F\xBF\xBF", U'\U0010FFFF'},
        {"overlong A", "\xC1\x81", std::nullopt},
        {"overlong slash in three", "\xE0\x80\xAF", std::nullopt},
        {"overlong in four", "\xF0\x80\x80\x80", std::nullopt},
        {"a surrogate", "\xED\xA0\x80", std::nullopt},
        {"past the last plane", "\xF4\x90\x80\x80", std::nullopt},
        {"a lone continuation", "\x80", std::nullopt},
        {"a five-byte lead", "\xF8\x88\x80\x80\x80", std::nullopt},
        {"cut short", "\xEA\xB0", std::nullopt},
        {"a broken continuation", "\xEA\x28\x80", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t at = 0;
        EXPECT_EQ(Utf8::NextCodePoint(c.bytes, at), c.point);
        EXPECT_EQ(at, c.point ? c.bytes.size() : 0u);  // unmoved on a refusal
        EXPECT_EQ(Utf8::IsValid(c.bytes), c.point.has_value());
    }
    std::size_t end = 1;
    EXPECT_EQ(Utf8::NextCodePoint("A", end), std::nullopt);  // nothing left to read
}

TEST(Utf8Test, CountsCharactersAndCutsOnlyBetweenThem) {
    const std::string name = "병사A1";  // 3 + 3 + 1 + 1 bytes
    EXPECT_EQ(Utf8::CodePointCount(name), 4u);
    EXPECT_EQ(Utf8::Prefix(name, 8), name);
    // The limit counts bytes: the second syllable would end at byte 6, so a limit of 5 falls back
    // to 3.
    EXPECT_EQ(Utf8::Prefix(name, 5), "병");
    EXPECT_EQ(Utf8::Prefix(name, 2), "");
    EXPECT_EQ(Utf8::Prefix(name, 7), "병사A");
    // The cut also stops before bytes that are not UTF-8, so what it gives is always valid.
    EXPECT_EQ(Utf8::Prefix("ab\xC1\x81" "cd", 10), "ab");
}

}  // namespace
