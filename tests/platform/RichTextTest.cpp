/*
 * Parses marked-up strings and compares the outcome with a compact text form of the runs, so that
 * each case is one readable pair of source and expectation. The cases cover nested, adjacent and
 * unclosed colours, line breaks, and tags that must survive as plain text. One parser object is
 * reused from case to case, so a parse that left old runs behind would spoil the next result.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/RichText.h"

namespace {

using platform::RichText;

// Lines joined by '/', runs of a line by '|', a tinted run led by its colour as RRGGBBAA.
std::string Describe(const RichText& rich) {
    std::string out;
    int line = 0;
    bool first = true;
    for (const RichText::Run& run : rich.runs()) {
        for (; line < run.line; ++line) {
            out += '/';
            first = true;
        }
        if (!first) out += '|';
        first = false;
        if (run.tinted) {
            char color[16];
            // Adding 0.5 rounds to the nearest byte, so 80 in the source comes back as 80 despite
            // float error.
            std::snprintf(color, sizeof color, "[%02X%02X%02X%02X]", static_cast<int>(run.color.r * 255.0f + 0.5f),
                          static_cast<int>(run.color.g * 255.0f + 0.5f), static_cast<int>(run.color.b * 255.0f + 0.5f),
                          static_cast<int>(run.color.a * 255.0f + 0.5f));
            out += color;
        }
        // begin and end are byte offsets into plain(), where the tags are already gone, not into
        // the source.
        out.append(rich.plain(), run.begin, run.end - run.begin);
    }
    // Adds the breaks after the last run: "끝\n" has two lines but a run only on the first, so one
    // '/' follows.
    for (; line < rich.lineCount() - 1; ++line) out += '/';
    return out;
}

struct Case {
    const char* source;
    const char* runs;
};

// Closing a tag returns to the colour around it, six digits mean full alpha, and neighbours of
// equal colour merge into one run.
TEST(RichTextTest, SplitsColouredRunsAndLines) {
    const Case cases[] = {
        {"보스 소환", "보스 소환"},
        {"<color=#F3CE94>골드</color> 1,200", "[F3CE94FF]골드| 1,200"},
        {"<color=#ff000080>반투명</color>", "[FF000080]반투명"},
        {"<color=#FF0000>a<color=#00FF00>b</color>c</color>d", "[FF0000FF]a|[00FF00FF]b|[FF0000FF]c|d"},
        {"a\n<color=#0000FF>b\nc</color>", "a/[0000FFFF]b/[0000FFFF]c"},
        {"a\n\nb", "a//b"},
        {"끝\n", "끝/"},
        {"<color=#FF0000>a</color><color=#FF0000>b</color>", "[FF0000FF]ab"},
        {"<color=#FF0000>열린 채", "[FF0000FF]열린 채"},
        {"", ""},
    };
    RichText rich;
    for (const Case& c : cases) {
        rich.Parse(c.source);
        EXPECT_EQ(Describe(rich), c.runs) << c.source;
    }
}

// A closing tag is literal only when no colour is open, so the second one in "a</color></color>"
// becomes an untinted run of its own.
TEST(RichTextTest, UnknownAndBrokenTagsStayAsWritten) {
    const Case cases[] = {
        {"<b>굵게</b>", "<b>굵게</b>"},
        {"<color=#12>x", "<color=#12>x"},
        {"<color=#GG0000>x</color>", "<color=#GG0000>x</color>"},
        {"<color=#FF0000 x", "<color=#FF0000 x"},
        {"<color=red>x</color>", "<color=red>x</color>"},
        {"</color>홀로", "</color>홀로"},
        {"<color=#FF0000>a</color></color>", "[FF0000FF]a|</color>"},
        {"<color=#FF0000>a<i>b</color>", "[FF0000FF]a<i>b"},
        {"1 < 2", "1 < 2"},
    };
    RichText rich;
    for (const Case& c : cases) {
        rich.Parse(c.source);
        EXPECT_EQ(Describe(rich), c.runs) << c.source;
    }
}

TEST(RichTextTest, PlainTextKeepsLineBreaksAndDropsTags) {
    RichText rich;
    rich.Parse("<color=#F3CE94>골드</color>\n<color=#FFFFFF>100</color>");
    EXPECT_EQ(rich.plain(), "골드\n100");
    EXPECT_EQ(rich.lineCount(), 2);
    // A second read starts afresh.
    rich.Parse("x");
    EXPECT_EQ(rich.plain(), "x");
    EXPECT_EQ(rich.lineCount(), 1);
    ASSERT_EQ(rich.runs().size(), 1u);
    // The colours of the first parse must not carry over.
    EXPECT_FALSE(rich.runs()[0].tinted);
}

}  // namespace
