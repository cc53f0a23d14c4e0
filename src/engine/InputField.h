#pragma once
// A one-line text entry: the UTF-8 text typed so far, an optional limit in characters (code
// points, so a Hangul syllable counts once), a content type that decides whether the front end
// shows the text or a mask, a placeholder shown while the text is empty, and a handler told the
// text when editing ends. Typing, erasing and ending an edit come from the front end and count
// only while the field is enabled and on an active object; SetText is the game's own write.

#include <functional>
#include <string>
#include <string_view>

#include "engine/Component.h"

namespace engine {

class InputField : public Cloneable<InputField> {
public:
    enum class ContentType { Standard, Password };

    const std::string& text() const { return text_; }
    // Sets the text, cut to the character limit at a character boundary.
    void SetText(std::string_view text);
    // Number of characters (code points) of the text.
    int length() const;

    // 0 means no limit; a negative limit is taken as 0. Lowering it cuts the current text.
    int characterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit);

    ContentType contentType() const { return contentType_; }
    void SetContentType(ContentType type) { contentType_ = type; }
    // The text as the player sees it: itself, or one '*' per character for a password.
    std::string displayText() const;

    const std::string& placeholder() const { return placeholder_; }
    void SetPlaceholder(std::string_view text) { placeholder_.assign(text); }

    // Replaces the handler; an empty function removes it.
    void SetOnEndEdit(std::function<void(const std::string&)> handler) { onEndEdit_ = std::move(handler); }

    // Appends typed UTF-8 text, whole characters only, until the limit is reached.
    void AppendTyped(std::string_view utf8);
    // Removes the last character, however many bytes it has.
    void Backspace();
    // The player finished editing (confirmed or left the field): tells the handler the text.
    void EndEdit();

private:
    std::string text_;
    std::string placeholder_;
    std::function<void(const std::string&)> onEndEdit_;
    int characterLimit_ = 0;
    ContentType contentType_ = ContentType::Standard;
};

}  // namespace engine
