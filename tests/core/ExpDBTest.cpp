#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/ExpDB.h"
#include "core/GameContent.h"
#include "core/LevelSystem.h"
#include "support/GameHarness.h"
#include "support/TempDir.h"

namespace {

using testing_support::GameHarness;
using testing_support::TempDir;

// The shipped table: one threshold per level up to the one above the cap, starting at 0 and
// rising, every value read exactly (below 2^31, where the reader would fall back to a float).
TEST(ExpDBTest, TheShippedTableCoversEveryLevelAndRises) {
    GameHarness game;
    ExpDB& table = game.scene().CreateObject("ExpDB").AddComponent<ExpDB>();
    game.Begin();
    const std::vector<std::int64_t>& list = table.expList;
    ASSERT_GE(list.size(), static_cast<std::size_t>(LevelSystem::kMaxLevel) + 1);
    EXPECT_EQ(list[0], 0);
    for (std::size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1], list[i]) << "row " << i;
    EXPECT_LT(list.back(), std::int64_t{1} << 31);
}

class ExpDBFileTest : public ::testing::Test {
protected:
    GameHarness game;
    TempDir dir;
    ExpDB* table = nullptr;

    void SetUp() override {
        GameContent::SetDirectory(dir.path());
        table = &game.scene().CreateObject("ExpDB").AddComponent<ExpDB>();
        table->expDB = "Thresholds";
    }
    void TearDown() override { GameContent::SetDirectory(OUTPOST_CONTENT_DIR); }

    void Write(const std::string& text) { std::ofstream(dir.path() / "Thresholds.csv", std::ios::binary) << text; }
    std::string Path() const { return (dir.path() / "Thresholds.csv").string(); }
};

TEST_F(ExpDBFileTest, EntriesGoThroughTheirTextAndTruncateTowardZero) {
    Write(
        "레벨,필요 경험치\n"
        "1,0\n"
        "2,12\n"
        "3,1.9\n"
        "4,-1.5\n"
        "5,\"1,234\"\n"
        // Beyond 32-bit integers the reader's float keeps seven digits: 3E+09 survives whole,
        // 2^31 does not.
        "6,3000000000\n"
        "7,2147483648\n");
    game.Begin();
    EXPECT_EQ(table->expList, (std::vector<std::int64_t>{0, 12, 1, -1, 1234, 3000000000, 2147484000}));
}

TEST_F(ExpDBFileTest, AHeaderOnlyTableIsEmpty) {
    Write("필요 경험치\n");
    table->Awake();
    EXPECT_TRUE(table->expList.empty());
}

TEST_F(ExpDBFileTest, ARowWithoutTheThresholdColumnIsAContentErrorNamingTheFile) {
    for (const std::string text : {"레벨,경험치\n1,0\n", "레벨,필요 경험치\n1,0\n2\n"}) {
        Write(text);
        try {
            table->Awake();
            ADD_FAILURE() << "no error for " << text;
        } catch (const ContentError& error) {
            EXPECT_NE(std::string(error.what()).find(Path()), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("필요 경험치"), std::string::npos) << error.what();
        }
    }
}

TEST_F(ExpDBFileTest, AThresholdThatIsNotANumberIsAContentError) {
    Write("필요 경험치\n0\nmany\n");
    EXPECT_THROW(table->Awake(), ContentError);
}

TEST_F(ExpDBFileTest, AMissingResourceIsAContentError) { EXPECT_THROW(table->Awake(), ContentError); }

}  // namespace
