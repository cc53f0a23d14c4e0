/*
 * Checks that CompactJsonWriter gives the same bytes as json::dump(), both for a whole tree
 * through Text and when Append is handed ready text for some nodes. Such nodes are named by
 * address, so the tree must stay in place between taking the pointers and the call.
 */
#include "backend/CompactJsonWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using backend::CompactJsonWriter;
using nlohmann::json;

TEST(CompactJsonWriterTest, WritesTheBytesOfDump) {
    const std::vector<json> trees = {
        json::object(),
        json::array(),
        {{"b", 1}, {"a", -2}, {"c", json::array({true, false, nullptr})}},
        {{"max", std::numeric_limits<int64_t>::max()},
         {"min", std::numeric_limits<int64_t>::min()},
         {"unsigned", std::numeric_limits<uint64_t>::max()},
         {"zero", 0}},
        {{"plain", "1.5e+20 / ~"}, {"quoted", "say \"hi\"\\"}, {"controls", "\b\f\n\r\t\x01\x1f\x7f"}},
        {{"용사", "닉네임"}, {"mixed", "a가b"}},
        {{"float", 0.1}, {"big", 1.5e20}, {"negative", -2.5}, {"whole", 3.0}},
        {{"nested", {{"deeper", {{"list", json::array({json::object(), json::array({1, "x"})})}}}}}},
    };
    for (const json& tree : trees) EXPECT_EQ(CompactJsonWriter::Text(tree), tree.dump()) << tree.dump();
}

TEST(CompactJsonWriterTest, NodesAlreadyWrittenAreTakenAsGiven) {
    const json tree = {{"operations", json::array({{{"values", {{"Level", 5}}}}, {{"values", {{"Level", 6}}}}})}};
    const std::string first = "{\"Level\":5}";
    std::string out;
    // The tree is const, so these lookups return references into it without inserting anything,
    // and their addresses identify the nodes.
    CompactJsonWriter::Append(tree, out, {{&tree["operations"][0]["values"], &first}});
    EXPECT_EQ(out, tree.dump());
    // The given text stands even where it is not the node's own, so only the node itself is
    // replaced.
    const std::string standIn = "{}";
    out.clear();
    CompactJsonWriter::Append(tree, out, {{&tree["operations"][1]["values"], &standIn}});
    EXPECT_EQ(out, R"({"operations":[{"values":{"Level":5}},{"values":{}}]})");
}

}  // namespace
