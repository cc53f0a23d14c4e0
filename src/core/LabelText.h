#pragma once
// A label's text put together from pieces in a fixed buffer, so a label rewritten every hit or
// kill (a health bar's "value / maximum", a mission counter) costs no heap: build it, hand view()
// to the label's SetText, which reuses the label's own buffer. It only joins text; the numbers
// come formatted from NumberFormat. A text longer than the buffer is cut after its last whole
// UTF-8 character that fits, never inside one, and nothing after the cut is added.

#include <array>
#include <cstddef>
#include <string_view>

class LabelText {
public:
    // bytes of text a label can hold: the longest label of the battle is well under half of it
    static constexpr std::size_t kCapacity = 128;

    LabelText& operator<<(std::string_view piece);

    std::string_view view() const { return {bytes_.data(), size_}; }

private:
    std::array<char, kCapacity> bytes_{};
    std::size_t size_ = 0;
    bool cut_ = false;
};
