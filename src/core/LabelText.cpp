#include "core/LabelText.h"

#include <algorithm>
#include <cstring>

namespace {

// True for the second and later bytes of a UTF-8 character.
bool ContinuesACharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

LabelText& LabelText::operator<<(std::string_view piece) {
    if (cut_) return *this;
    std::size_t take = std::min(piece.size(), kCapacity - size_);
    if (take < piece.size()) {
        cut_ = true;
        while (take > 0 && ContinuesACharacter(piece[take])) --take;
    }
    std::memcpy(bytes_.data() + size_, piece.data(), take);
    size_ += take;
    return *this;
}
