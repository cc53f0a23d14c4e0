#include "backend/RowText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using backend::RowText;

// Merged as the service's tree merge writes it: a sent value replaces the stored one of its
// name, new names join in byte order, and every value's text (escapes, Hangul, nested values,
// shortest doubles) comes through as it was.
TEST(RowTextTest, MergeWritesTheRowAsTheTreeMergeWouldWriteIt) {
    struct Case {
        const char* stored;
        const char* values;
        const char* merged;
        size_t columns;
    };
    const Case cases[] = {
        {R"({})", R"({})", R"({})", 0},
        {R"({})", R"({"Exp":5})", R"({"Exp":5})", 1},
        {R"({"Exp":5})", R"({})", R"({"Exp":5})", 1},
        {R"({"Exp":5,"Gold":"1.5E+20"})", R"({"Exp":6})", R"({"Exp":6,"Gold":"1.5E+20"})", 2},
        {R"({"B":1,"D":2})", R"({"A":0,"C":-3,"E":4})", R"({"A":0,"B":1,"C":-3,"D":2,"E":4})", 5},
        // Upper case sorts before lower case and '_' between them, byte by byte.
        {R"({"Zeta":1,"alpha":2})", R"({"Z_":3,"a":4})", R"({"Z_":3,"Zeta":1,"a":4,"alpha":2})", 4},
        {R"({"Name":"a\"b\\c\n,}","Title":"용사"})", R"({"Title":"기사"})",
         R"({"Name":"a\"b\\c\n,}","Title":"기사"})", 2},
        {R"({"Box":{"k":[1,{"x":"]}"}]},"Speed":1.5e+20})", R"({"Speed":0.1})",
         R"({"Box":{"k":[1,{"x":"]}"}]},"Speed":0.1})", 2},
    };
    for (const Case& c : cases) {
        size_t columns = 99;
        const std::optional<std::string> merged = RowText::Merge(c.stored, c.values, columns);
        ASSERT_TRUE(merged.has_value()) << c.stored << " + " << c.values;
        EXPECT_EQ(*merged, c.merged);
        EXPECT_EQ(columns, c.columns) << c.merged;
    }
}

// A text in any other form is left to the tree merge: blanks, names out of order or twice, an
// escaped name, a cut or trailing text, a value missing.
TEST(RowTextTest, TextNotInTheServicesFormIsNotMerged) {
    const char* const refused[] = {
        R"()",           R"({)",             R"({ })",          R"({"A": 1})",      R"({"A":1 })",
        R"({"B":1,"A":2})", R"({"A":1,"A":2})", R"({"\u0041":1})", R"({"A":1}x)",      R"({"A":1,})",
        R"({"A":})",     R"({"A"1})",         R"({"A":"open})",  R"({"A":[1,2})",   R"([1])",
    };
    for (const char* text : refused) {
        size_t columns = 0;
        EXPECT_FALSE(RowText::Merge(text, "{}", columns).has_value()) << text;
        EXPECT_FALSE(RowText::Merge("{}", text, columns).has_value()) << text;
    }
}

}  // namespace
