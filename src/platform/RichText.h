#pragma once
// Reads a label's string the way the game writes it: plain UTF-8 with colour tags
// (<color=#RRGGBB> or <color=#RRGGBBAA>, closed by </color>, nested as deep as the writer
// likes) and '\n' line breaks. It gives the text with the tags taken out and the coloured runs
// of each line. A tag it does not know, or a broken one, is not a tag: it stays in the text as
// written, so a typo shows on screen instead of swallowing the label. It measures and draws
// nothing.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

class RichText {
public:
    // Bytes [begin, end) of plain() on one line, never holding a '\n'.
    struct Run {
        std::size_t begin = 0;
        std::size_t end = 0;
        int line = 0;
        // Coloured by a tag; otherwise the label's own colour applies.
        bool tinted = false;
        glm::vec4 color{1.0f};
    };

    // Reads `source`, reusing the storage of the previous read.
    void Parse(std::string_view source);

    // The text without its tags; line breaks kept.
    const std::string& plain() const { return plain_; }
    // In reading order; runs next to each other on a line differ in colour. Empty lines have
    // no run.
    const std::vector<Run>& runs() const { return runs_; }
    int lineCount() const { return lineCount_; }

private:
    // Appends one byte of text under the colour on top of the stack.
    void Emit(char c);

    std::string plain_;
    std::vector<Run> runs_;
    std::vector<glm::vec4> colors_;  // open tags, innermost last
    int lineCount_ = 1;
};

}  // namespace platform
