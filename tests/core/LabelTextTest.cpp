#include "core/LabelText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LabelTextTest, JoinsItsPiecesInOrder) {
    LabelText label;
    label << "좀비 처치 ( " << "42" << "" << "/100 )";
    EXPECT_EQ(label.view(), "좀비 처치 ( 42/100 )");
}

TEST(LabelTextTest, ATextBeyondTheCapacityIsCutAfterItsLastWholeCharacter) {
    // One byte short of the capacity, then a three-byte Hangul syllable that cannot fit whole.
    const std::string filler(LabelText::kCapacity - 1, 'a');
    LabelText label;
    label << filler << "좀" << "b";
    EXPECT_EQ(label.view(), filler);
    // Two-byte room: the first character of the next piece fits, the second does not.
    const std::string shorter(LabelText::kCapacity - 4, 'a');
    LabelText second;
    second << shorter << "좀비";
    EXPECT_EQ(second.view(), shorter + "좀");
    EXPECT_EQ(second.view().size(), LabelText::kCapacity - 1);
}

}  // namespace
