/*
 * Checks the table of experience thresholds, both the one that ships with the game and small ones
 * written for a single case. The component loads its table in Awake, through the CSV reader, into
 * a list of 64-bit integers with one entry per data row. The first test lets the scene wake it
 * against the normal content folder; the fixture points the shared content directory at a
 * temporary folder, and its failure tests call Awake directly to catch the error. The file
 * therefore has to be written before Awake or Begin runs.
 */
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
    // The list needs kMaxLevel + 1 entries, since the threshold above the cap is included. ASSERT
    // stops the test here, because the next line reads list[0].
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

    // The component is created but not woken, so each test can write its file first. The resource
    // name is given without .csv, which the reader adds.
    void SetUp() override {
        GameContent::SetDirectory(dir.path());
        table = &game.scene().CreateObject("ExpDB").AddComponent<ExpDB>();
        table->expDB = "Thresholds";
    }
    // The content directory outlives the fixture, so it has to be restored or later tests would
    // look in the deleted folder.
    void TearDown() override { GameContent::SetDirectory(OUTPOST_CONTENT_DIR); }

    void Write(const std::string& text) { std::ofstream(dir.path() / "Thresholds.csv", std::ios::binary) << text; }
    std::string Path() const { return (dir.path() / "Thresholds.csv").string(); }
};

TEST_F(ExpDBFileTest, EntriesGoThroughTheirTextAndTruncateTowardZero) {
    Write(
        "레벨,필요 경험치\n"
        "1,-0.9\n"
        "2,1.9\n"
        "3,12\n"
        "4,\"1,234\"\n"
        // Beyond 32-bit integers the reader's float keeps seven digits: 3E+09 survives whole,
        // 2^31 does not.
        "5,2147483648\n"
        "6,3000000000\n");
    game.Begin();
    // Values pass through text and lose their fraction, so -0.9 becomes 0 and 1.9 becomes 1.
    // 2147483648 is held as a float, written as 2.147484E+09 and read back as 2147484000.
    EXPECT_EQ(table->expList, (std::vector<std::int64_t>{0, 1, 12, 1234, 2147484000, 3000000000}));
}

TEST_F(ExpDBFileTest, TablesWithoutRowsOrWithAFallingThresholdAreContentErrorsNamingTheFile) {
    struct Case {
        const char* text;
        const char* says;
    };
    // In the last table the repeated 10 is accepted and only the drop to 9 is an error. Data rows
    // are counted from 1 without the header, so that is row 4.
    for (const Case& c : {Case{"", "no rows"}, Case{"필요 경험치\n", "no rows"}, Case{"필요 경험치\n\n\n", "no rows"},
                          Case{"필요 경험치\n0\n10\n10\n9\n", "data row 4"}}) {
        Write(c.text);
        try {
            table->Awake();
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const ContentError& error) {
            EXPECT_NE(std::string(error.what()).find(Path()), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
    }
}

TEST_F(ExpDBFileTest, AFolderInPlaceOfTheTableIsAContentErrorNamingIt) {
    // The path exists but cannot be read as a file, which has to be told apart from a missing
    // table.
    std::filesystem::create_directory(Path());
    try {
        table->Awake();
        ADD_FAILURE() << "no error";
    } catch (const ContentError& error) {
        EXPECT_EQ(std::string(error.what()), Path() + ": is a folder, not a file");
    }
}

TEST_F(ExpDBFileTest, ARowWithoutTheThresholdColumnIsAContentErrorNamingTheFile) {
    // The first table lacks the column in its header. The second has it, but the row holding only
    // 2 is too short to reach it, so that one row lacks the value.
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

// Nothing is written to the temporary folder, so the named table does not exist when Awake looks
// for it.
TEST_F(ExpDBFileTest, AMissingResourceIsAContentError) { EXPECT_THROW(table->Awake(), ContentError); }

}  // namespace
