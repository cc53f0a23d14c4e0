#include "backend/NicknameRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using backend::NicknameRules;

TEST(NicknameRulesTest, RefusesBlankSpacedControlAndLongNames) {
    struct Case {
        std::string nickname;
        std::string refusalPart;  // empty: accepted
    };
    const Case cases[] = {
        {"Kim", ""},
        {"용사Kim7", ""},
        {std::string(20, 'a'), ""},
        {"가나다라마바사아자차카타파하가나다라마바", ""},  // 20 Hangul syllables, 60 bytes
        {std::string(21, 'a'), "too long"},
        {"가나다라마바사아자차카타파하가나다라마바사", "too long"},
        {"", "blank"},
        {" Kim", "blank"},
        {"Kim ", "blank"},
        {"K\tim", "blank"},
        {"Kim\xC2\xA0Lee", "blank"},      // no-break space
        {"Kim\xE2\x80\x8BLee", "blank"},  // zero-width space
        {"Kim\x01", "control"},
        // Invisible characters beside a plain name would make a look-alike of it.
        {"Kim\xE2\x80\x8D", "invisible"},      // zero-width joiner
        {"Kim\xE2\x80\x8C", "invisible"},      // zero-width non-joiner
        {"Kim\xE2\x81\xA0", "invisible"},      // word joiner
        {"Ki\xC2\xADm", "invisible"},           // soft hyphen
        {"\xE2\x80\xAEmiK", "invisible"},      // right-to-left override
        {"Kim\xE2\x81\xA6", "invisible"},      // left-to-right isolate
        {"Kim\xE2\x80\x8F", "invisible"},      // right-to-left mark
        {"Kim\xEF\xB8\x8F", "invisible"},      // variation selector 16
        {"Kim\xF3\xA0\x84\x80", "invisible"}, // variation selector 17
        {"Kim\xF3\xA0\x80\x81", "invisible"}, // language tag
        {"\xE3\x85\xA4", "invisible"},         // Hangul filler
        {"Kim\xEE\x80\x80", "invisible"},      // private use
        {"Kim\xCC\x81", ""},                    // a combining accent draws: accepted
        {"\xC3\x28", "UTF-8"},
    };
    for (const Case& c : cases) {
        const auto refusal = NicknameRules::Refusal(c.nickname);
        if (c.refusalPart.empty()) {
            EXPECT_FALSE(refusal.has_value()) << c.nickname << ": " << refusal.value_or("");
        } else {
            ASSERT_TRUE(refusal.has_value()) << c.nickname;
            EXPECT_NE(refusal->find(c.refusalPart), std::string::npos) << *refusal;
        }
    }
}

}  // namespace
