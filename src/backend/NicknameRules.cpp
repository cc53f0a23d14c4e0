#include "backend/NicknameRules.h"

#include "text/Utf8.h"

#include <array>
#include <cstdint>

namespace backend {
namespace {

// White space and invisible separators that would let two names look alike.
constexpr std::array<uint32_t, 19> kSpaces = {0x0020, 0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
                                              0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A,
                                              0x200B, 0x2028, 0x2029, 0x3000, 0xFEFF};

bool IsSpace(uint32_t point) {
    if (point >= 0x09 && point <= 0x0D) return true;
    for (const uint32_t space : kSpaces) {
        if (point == space) return true;
    }
    return false;
}

bool IsControl(uint32_t point) { return point < 0x20 || (point >= 0x7F && point < 0xA0); }

struct CodePointRange {
    uint32_t first;
    uint32_t last;
};

// Characters that draw nothing or change how their neighbours draw: format characters (soft
// hyphen, joiners, the bidirectional embeddings, overrides and isolates, invisible operators,
// tags), variation selectors, the Hangul fillers and the private-use characters, which no font
// of the game draws. Beside a plain name they would make a second
// name that looks the same on the ranking board, or turn the text around it backwards.
constexpr std::array<CodePointRange, 30> kInvisible = {{
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},   {0x2800, 0x2800},
    {0x3164, 0x3164},   {0xE000, 0xF8FF},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
    {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE007F}, {0xE0100, 0xE01EF}, {0xF0000, 0xFFFFD}, {0x100000, 0x10FFFD},
}};

bool IsInvisible(uint32_t point) {
    for (const CodePointRange& range : kInvisible) {
        if (point >= range.first && point <= range.last) return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> NicknameRules::Refusal(std::string_view nickname) {
    if (!text::Utf8::IsValid(nickname)) return "nickname is not valid UTF-8";
    if (nickname.empty()) return "nickname is blank";
    for (size_t i = 0; i < nickname.size();) {
        const uint32_t point = *text::Utf8::NextCodePoint(nickname, i);
        if (IsSpace(point)) return "nickname contains a blank";
        if (IsControl(point)) return "nickname contains a control character";
        // Worded with "blank", so the game shows its message for a name with blanks.
        if (IsInvisible(point)) return "nickname contains an invisible character (a blank to the eye)";
    }
    if (text::Utf8::CodePointCount(nickname) > kMaxCharacters) {
        return "nickname too long (at most " + std::to_string(kMaxCharacters) + " characters)";
    }
    return std::nullopt;
}

}  // namespace backend
