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
