#include "backend/NicknameRules.h"

#include "backend/RequestReader.h"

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

}  // namespace

std::optional<std::string> NicknameRules::Refusal(std::string_view nickname) {
    if (!RequestReader::IsValidUtf8(nickname)) return "nickname is not valid UTF-8";
    if (nickname.empty()) return "nickname is blank";
    for (size_t i = 0; i < nickname.size();) {
        const uint32_t point = *RequestReader::NextCodePoint(nickname, i);
        if (IsSpace(point)) return "nickname contains a blank";
        if (IsControl(point)) return "nickname contains a control character";
    }
    if (RequestReader::CodePointCount(nickname) > kMaxCharacters) {
        return "nickname too long (at most " + std::to_string(kMaxCharacters) + " characters)";
    }
    return std::nullopt;
}

}  // namespace backend
