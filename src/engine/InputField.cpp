#include "engine/InputField.h"

namespace engine {

namespace {

// A character is a byte that does not continue a UTF-8 sequence, with the continuation bytes
// that follow it. Counting this way never splits a character, even in malformed text.
bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u; }

int CountCharacters(std::string_view text) {
    int count = 0;
    for (char byte : text) count += IsContinuation(byte) ? 0 : 1;
    return count;
}

// Bytes of the first `characters` characters of the text (all of it when it has fewer).
std::size_t PrefixBytes(std::string_view text, int characters) {
    int seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsContinuation(text[i])) continue;
        if (seen == characters) return i;
        ++seen;
    }
    return text.size();
}

}  // namespace

void InputField::SetText(std::string_view text) {
    if (characterLimit_ > 0) text = text.substr(0, PrefixBytes(text, characterLimit_));
    text_.assign(text);
}

int InputField::length() const { return CountCharacters(text_); }

void InputField::SetCharacterLimit(int limit) {
    characterLimit_ = limit > 0 ? limit : 0;
    if (characterLimit_ > 0) text_.resize(PrefixBytes(text_, characterLimit_));
}

std::string InputField::displayText() const {
    if (contentType_ == ContentType::Password) return std::string(static_cast<std::size_t>(length()), '*');
    return text_;
}

void InputField::AppendTyped(std::string_view utf8) {
    if (!isActiveAndEnabled()) return;
    if (characterLimit_ > 0) {
        const int room = characterLimit_ - length();
        if (room <= 0) return;
        utf8 = utf8.substr(0, PrefixBytes(utf8, room));
    }
    text_.append(utf8);
}

void InputField::Backspace() {
    if (!isActiveAndEnabled() || text_.empty()) return;
    std::size_t end = text_.size();
    while (end > 0 && IsContinuation(text_[end - 1])) --end;
    // A run of stray continuation bytes with no lead byte is one character too.
    text_.resize(end > 0 ? end - 1 : 0);
}

void InputField::EndEdit() {
    if (!isActiveAndEnabled() || !onEndEdit_) return;
    // The handler may replace itself; run a copy.
    const std::function<void(const std::string&)> handler = onEndEdit_;
    handler(text_);
}

}  // namespace engine
