#pragma once
// A UI label: a UTF-8 string, its font size and style, its alignment in its rectangle and its
// colour.
// The string is kept exactly as written, rich-text colour tags such as <color=#F3CE94> included;
// reading the tags is the front end's job.

#include <string>
#include <string_view>

#include "engine/Graphic.h"

namespace engine {

class Text : public Cloneable<Text, Graphic> {
public:
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight,
    };

    const std::string& text() const { return text_; }
    // Reuses the label's storage, so relabelling with a string no longer than before allocates
    // nothing.
    void SetText(std::string_view text);

    int fontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size; }
    Alignment alignment() const { return alignment_; }
    void SetAlignment(Alignment alignment) { alignment_ = alignment; }

    enum class FontStyle { Normal, Bold };
    FontStyle fontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle style) { fontStyle_ = style; }

private:
    std::string text_;
    int fontSize_ = 14;  // points
    Alignment alignment_ = Alignment::UpperLeft;
    FontStyle fontStyle_ = FontStyle::Normal;
};

}  // namespace engine
