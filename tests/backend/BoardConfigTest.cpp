#include "backend/BoardConfig.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using backend::BoardConfig;
using nlohmann::json;

TEST(BoardConfigTest, ReadsBoardIdsAndTheirColumns) {
    const auto boards =
        BoardConfig::Parse({{"boards", {{"0b6f1c2a-1111-4a2b-9c3d-000000000001", "Exp"}}}}, "boards.json");
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_EQ(boards[0].id, "0b6f1c2a-1111-4a2b-9c3d-000000000001");
    EXPECT_EQ(boards[0].column, "Exp");
}

TEST(BoardConfigTest, RefusesBoardsItCannotRank) {
    const json faults[] = {
        json::array(),
        {{"boards", json::array()}},
        {{"boards", {{"0B6F1C2A-1111-4A2B-9C3D-000000000001", "Exp"}}}},
        {{"boards", {{"0b6f1c2a11114a2b9c3d000000000001", "Exp"}}}},
        {{"boards", {{"0b6f1c2a-1111-4a2b-9c3d-000000000001", 5}}}},
        {{"boards", {{"0b6f1c2a-1111-4a2b-9c3d-000000000001", "nickname"}}}},
    };
    for (const json& fault : faults) {
        EXPECT_THROW(BoardConfig::Parse(fault, "boards.json"), std::runtime_error) << fault.dump();
    }
}

}  // namespace
