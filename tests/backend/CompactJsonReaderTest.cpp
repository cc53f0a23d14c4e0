/*
 * Pins down what CompactJsonReader::Read takes on: plain documents must give the same tree as
 * json::parse, and other texts must give an empty optional, which leaves them to the parser. The
 * first test compares trees through SameTree, which is stricter than the equality of json values.
 * The second feeds texts that must be declined, some of them valid JSON. Both use the same nesting
 * limit.
 */
#include "backend/CompactJsonReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using backend::CompactJsonReader;
using nlohmann::json;

// Passed to Read as the nesting limit: 32 open brackets are read and 33 are declined, and the
// second test checks both sides.
constexpr int kDepth = 32;

// Whether two trees hold the same values of the same kinds, down to unsigned against signed
// integers, which compare equal as numbers.
bool SameTree(const json& a, const json& b) {
    // Equal sizes let the object loop walk the members of a alone: if the counts match and b has
    // each name found in a, b cannot hold an extra one. For arrays they keep b[i] in range.
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_object()) {
        for (auto member = a.begin(); member != a.end(); ++member) {
            const auto other = b.find(member.key());
            if (other == b.end() || !SameTree(member.value(), *other)) return false;
        }
        return true;
    }
    if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i) {
            if (!SameTree(a[i], b[i])) return false;
        }
        return true;
    }
    // Strings, numbers, booleans and null end up here, with their types already known to match.
    return a == b;
}

TEST(CompactJsonReaderTest, PlainJsonReadsAsTheParsersTree) {
    // Signs matter even for zero: "Zero":0 must come out unsigned and "Minus":-0 signed, or
    // SameTree reports a difference.
    const std::vector<std::string> texts = {
        R"({})",
        R"( { "a" : [ ] , "b" : { } } )",
        R"({"idempotencyKey":"k-1","operations":[{"operation":"UpdateOwnRow","request":{"inDate":"2024-05-01T12:00:00.000Z-0a1b2c3d","table":"character","values":{"Exp":4200,"Gold":"1.5e+20","Level":-7,"Zero":0,"Minus":-0}}}]})",
        "{\"Name\":\"\xEC\x9A\xA9\xEC\x82\xAC \\\"1\\\" \\\\ \\/ \\b\\f\\n\\r\\t\",\"Big\":999999999999999999,\"Low\":-999999999999999999}",
        R"({"flags":[true,false,null],"a":1,"a":2})",
        "{\r\n\t\"spaced\"\t:\r\n 5 }",
    };
    for (const std::string& text : texts) {
        const auto read = CompactJsonReader::Read(text, kDepth);
        // Has to stop the test on an empty result, since the next line dereferences it.
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_TRUE(SameTree(*read, json::parse(text))) << text << " read as " << read->dump();
    }
    // An integer without a sign is unsigned, with one signed, as the parser makes them.
    const auto numbers = CompactJsonReader::Read(R"({"up":5,"down":-5})", kDepth);
    ASSERT_TRUE(numbers.has_value());
    EXPECT_TRUE((*numbers)["up"].is_number_unsigned());
    EXPECT_TRUE((*numbers)["down"].is_number_integer() && !(*numbers)["down"].is_number_unsigned());
    // The last of two equal names wins.
    EXPECT_EQ((*CompactJsonReader::Read(R"({"a":1,"a":2})", kDepth))["a"], 2);
}

TEST(CompactJsonReaderTest, EverythingElseIsLeftToTheParser) {
    const std::vector<std::string> texts = {
        "",
        "   ",
        R"({"a":1.5})",
        R"({"a":1e3})",
        R"({"a":1E3})",
        R"({"a":1234567890123456789})",
        R"({"a":01})",
        R"({"a":-})",
        R"({"a":"\u00e9"})",
        "\xEF\xBB\xBF{}",
        R"({"a":1,})",
        R"({"a":1})" "x",
        R"({"a" 1})",
        R"({a:1})",
        R"({"a":tru})",
        R"({"a":[1,2)",
        R"({"a":"open)",
        R"({"a":"bad \x"})",
        "{\"a\":\"tab\tinside\"}",
        "{\"a\":\"\xC3\x28\"}",
        "{\"a\":\"\xED\xA0\x80\"}",
        "{\"a\":\"\xC0\xAF\"}",
        std::string(kDepth + 1, '[') + std::string(kDepth + 1, ']'),
    };
    for (const std::string& text : texts) {
        EXPECT_FALSE(CompactJsonReader::Read(text, kDepth).has_value()) << text;
    }
    // The deepest nesting allowed is still read.
    const std::string deepest = std::string(kDepth, '[') + std::string(kDepth, ']');
    EXPECT_TRUE(CompactJsonReader::Read(deepest, kDepth).has_value());
}

}  // namespace
