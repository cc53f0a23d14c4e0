/*
 * Checks how BoardConfig::Parse turns a JSON tree into boards with an id, a column and a score
 * range, and what makes it throw. Both tests build the tree in memory and pass it along with a
 * file name. One accepted document shows the two forms a board may take, and a list of faulty ones
 * must end in std::runtime_error.
 */
#include "backend/BoardConfig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

namespace {

using backend::BoardConfig;
using nlohmann::json;

TEST(BoardConfigTest, ReadsBoardIdsTheirColumnsAndScoreRanges) {
    const auto boards = BoardConfig::Parse(
        json::parse(R"({"boards": {
            "0b6f1c2a-1111-4a2b-9c3d-000000000001": {"column": "Exp", "min": 0, "max": 9223372036854775807},
            "0b6f1c2a-1111-4a2b-9c3d-000000000002": "BestStage"}})"),
        "boards.json");
    // Stops the test on a wrong count, because the lines below index boards[0] and boards[1].
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(boards[0].id, "0b6f1c2a-1111-4a2b-9c3d-000000000001");
    EXPECT_EQ(boards[0].column, "Exp");
    EXPECT_EQ(boards[0].minScore, 0);
    // 9223372036854775807 is 2^63 - 1, so the bound has to stay an integer on its way: a double
    // would round it up to 2^63.
    EXPECT_EQ(boards[0].maxScore, INT64_MAX);
    // The older form keeps the 32-bit range the game reads such a board with.
    EXPECT_EQ(boards[1].column, "BestStage");
    EXPECT_EQ(boards[1].minScore, -2147483648LL);
    EXPECT_EQ(boards[1].maxScore, 2147483647);
}

TEST(BoardConfigTest, RefusesBoardsItCannotRank) {
    // The bounds are tried just past their limits: min 5 over max 4 leaves no score,
    // 9223372036854775808 is one more than int64_t holds, and 1.5 is no integer.
    const json faults[] = {
        json::array(),
        {{"boards", json::array()}},
        {{"boards", {{"0B6F1C2A-1111-4A2B-9C3D-000000000001", "Exp"}}}},
        {{"boards", {{"0b6f1c2a11114a2b9c3d000000000001", "Exp"}}}},
        {{"boards", {{"0b6f1c2a-1111-4a2b-9c3d-000000000001", 5}}}},
        {{"boards", {{"0b6f1c2a-1111-4a2b-9c3d-000000000001", "nickname"}}}},
        json::parse(R"({"boards": {"0b6f1c2a-1111-4a2b-9c3d-000000000001": {"column": "Exp", "min": 0}}})"),
        json::parse(R"({"boards": {"0b6f1c2a-1111-4a2b-9c3d-000000000001": {"column": "Exp", "min": 5, "max": 4}}})"),
        json::parse(R"({"boards": {"0b6f1c2a-1111-4a2b-9c3d-000000000001":
            {"column": "Exp", "min": 0, "max": 9223372036854775808}}})"),
        json::parse(R"({"boards": {"0b6f1c2a-1111-4a2b-9c3d-000000000001":
            {"column": "Exp", "min": 0, "max": 1.5}}})"),
        json::parse(R"({"boards": {"0b6f1c2a-1111-4a2b-9c3d-000000000001":
            {"column": "Exp", "min": 0, "max": 10, "width": 32}}})"),
    };
    // The trees are parsed before this loop, so an exception here comes from the checks in Parse
    // and not from JSON syntax.
    for (const json& fault : faults) {
        EXPECT_THROW(BoardConfig::Parse(fault, "boards.json"), std::runtime_error) << fault.dump();
    }
}

}  // namespace
