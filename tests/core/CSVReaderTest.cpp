/*
 * Checks how CSV text becomes rows of typed values, and how such a text is found and loaded as a
 * content file. The plain tests give strings straight to Parse, which takes the first line as
 * column names and turns each later line into a map from name to integer, float or text. The file
 * tests write a table into a temporary folder, make it the content directory and load it by bare
 * name through Read. That directory is shared by the whole process, so the fixture puts the normal
 * one back after each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/CSVReader.h"
#include "core/GameContent.h"
#include "support/TempDir.h"

namespace {

using testing_support::TempDir;

// The one value of column "v" in the one row of "v\n<field>".
CsvValue ValueOf(const std::string& field) {
    // The helper returns a value, so ASSERT cannot be used in it. A wrong row count is reported
    // and then answered with "<absent>", which keeps the caller from indexing a row that is not
    // there.
    const std::vector<CsvRow> rows = CSVReader::Parse("v\n" + field);
    EXPECT_EQ(rows.size(), 1u) << field;
    if (rows.size() != 1 || !rows[0].contains("v")) return std::string("<absent>");
    return rows[0].at("v");
}

TEST(CSVReaderTest, FieldsBecomeIntegersFloatsOrText) {
    struct Case {
        std::string field;
        CsvValue expected;
    };
    // Quotes at both ends and all backslashes are removed before a number is tried, so 4\2 becomes
    // the integer 42. A quote inside the text stays. A number must fill the whole field: 12abc, 1e
    // and a lone point remain text.
    const std::vector<Case> cases = {
        {"7", 7},
        {"\"7\"", 7},
        {"  -12 ", -12},
        {"+3", 3},
        {"2147483647", 2147483647},
        // Too large for a 32-bit integer: it becomes a float and keeps seven digits.
        {"2147483648", 2147483648.0f},
        {"1.5", 1.5f},
        {".5", 0.5f},
        {"-2.5e3", -2500.0f},
        {"\"1,234.5\"", 1234.5f},
        {"abc", std::string("abc")},
        {"12abc", std::string("12abc")},
        {"+-5", std::string("+-5")},
        {"1e", std::string("1e")},
        {".", std::string(".")},
        {"C:\\\\dir\\x", std::string("C:dirx")},
        {"4\\2", 42},
        {"\"\"\"quoted\"\"\"", std::string("quoted")},
        {"in\"side", std::string("in\"side")},
    };
    // Variants are equal only when they hold the same type, so this also catches an integer that
    // was read as a float.
    for (const Case& c : cases) EXPECT_EQ(ValueOf(c.field), c.expected) << c.field;
}

TEST(CSVReaderTest, CommasInsideQuotesStayInTheValue) {
    const std::vector<CsvRow> rows = CSVReader::Parse("name,note,n\n\"Kim, the medic\",\"a,b,c\",3\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("name"), CsvValue(std::string("Kim, the medic")));
    EXPECT_EQ(rows[0].at("note"), CsvValue(std::string("a,b,c")));
    EXPECT_EQ(rows[0].at("n"), CsvValue(3));
}

TEST(CSVReaderTest, LongCellsAndLinesOfManyCommasAreRead) {
    const std::string cell(40'000, 'x');
    EXPECT_EQ(ValueOf(cell), CsvValue(cell));
    EXPECT_EQ(ValueOf("\"" + cell + "\""), CsvValue(cell));

    // The first data line has 20,001 fields for two columns, and all beyond the second are
    // dropped. In the second, the outer run of quotes is trimmed at each end, but the doubled
    // quotes inside are not merged into one.
    const std::vector<CsvRow> rows = CSVReader::Parse("a,b\n1" + std::string(20'000, ',') + "\n\"x,\"\"y\"\"\",2\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (CsvRow{{"a", 1}, {"b", std::string()}}));
    EXPECT_EQ(rows[1], (CsvRow{{"a", std::string("x,\"\"y")}, {"b", 2}}));
}

TEST(CSVReaderTest, TextsWithoutDataRowsGiveNoRows) {
    // The first line is always the header, so a single line gives no rows, and neither do blank
    // lines after it.
    for (const std::string text : {"", "a,b", "a,b\n", "a,b\r\n", "a,b\n\n\r\n"}) {
        EXPECT_TRUE(CSVReader::Parse(text).empty()) << text;
    }
}

TEST(CSVReaderTest, EveryLineEndSeparatesLinesAndBlankLinesAreSkipped) {
    struct Case {
        std::string text;
        std::vector<int> values;
    };
    const std::vector<Case> cases = {
        {"v\n1\n2\n", {1, 2}},
        {"v\r\n1\r\n2", {1, 2}},
        {"v\r1\r2\r", {1, 2}},
        // LF CR is one line end, so it leaves no blank line behind.
        {"v\n\r1\n\r2", {1, 2}},
        {"v\n1\r\n2\r3\n\r4", {1, 2, 3, 4}},
        {"v\n\n1\r\n\r\n2\n\n", {1, 2}},
        // A line whose first field is empty counts as blank.
        {"v\n1\n,5\n2", {1, 2}},
    };
    for (const Case& c : cases) {
        const std::vector<CsvRow> rows = CSVReader::Parse(c.text);
        std::vector<int> values;
        // std::get throws if the value is not an integer, so a stray line-end character left in a
        // field would fail the test too.
        for (const CsvRow& row : rows) values.push_back(std::get<std::int32_t>(row.at("v")));
        EXPECT_EQ(values, c.values) << c.text;
    }
}

TEST(CSVReaderTest, RowsHoldOnlyTheFieldsThatBothHeaderAndLineHave) {
    // Lines are matched to the header by position. A short line leaves out the missing columns
    // altogether, so at() on them throws, while an empty field between commas is stored.
    const std::vector<CsvRow> rows = CSVReader::Parse("a,b,c\n1\n1,2\n1,2,3,4,5\n1,,3,\n");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (CsvRow{{"a", 1}}));
    EXPECT_EQ(rows[1], (CsvRow{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(rows[2], (CsvRow{{"a", 1}, {"b", 2}, {"c", 3}}));
    // An empty field is present, as empty text.
    EXPECT_EQ(rows[3], (CsvRow{{"a", 1}, {"b", std::string()}, {"c", 3}}));
}

TEST(CSVReaderTest, ColumnNamesAreTakenAsTheyStandAndALaterDuplicateWins) {
    // Names are neither trimmed nor unquoted, unlike values. Both x columns write to the same key,
    // so the 3 is replaced by the 4.
    const std::vector<CsvRow> rows = CSVReader::Parse("\"q\", s,x,x\n1,2,3,4\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (CsvRow{{"\"q\"", 1}, {" s", 2}, {"x", 4}}));
}

TEST(CSVReaderTest, ValuesReadBackAsText) {
    // Floats are written with seven significant digits, so 2147483648 comes back as 2.147484E+09
    // and its last digits are lost.
    EXPECT_EQ(CSVReader::ToText(CsvValue(-42)), "-42");
    EXPECT_EQ(CSVReader::ToText(CsvValue(1.5f)), "1.5");
    EXPECT_EQ(CSVReader::ToText(CsvValue(2147483648.0f)), "2.147484E+09");
    EXPECT_EQ(CSVReader::ToText(CsvValue(std::string("Kim, the medic"))), "Kim, the medic");
}

class CSVReaderFileTest : public ::testing::Test {
protected:
    TempDir dir;

    void SetUp() override { GameContent::SetDirectory(dir.path()); }
    void TearDown() override { GameContent::SetDirectory(OUTPOST_CONTENT_DIR); }

    void Write(const std::string& name, const std::string& text) {
        // Binary mode keeps \r\n as written on every platform. The temporary stream is closed at
        // the end of the statement, so the file is complete before it is read.
        std::ofstream(dir.path() / name, std::ios::binary) << text;
    }
};

TEST_F(CSVReaderFileTest, ReadsTheNamedResourceOfTheContentFolder) {
    Write("Table.csv", "레벨,필요 경험치\r\n1,0\r\n2,10\r\n");
    const std::vector<CsvRow> rows = CSVReader::Read("Table");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (CsvRow{{"레벨", 2}, {"필요 경험치", 10}}));
}

TEST_F(CSVReaderFileTest, AByteOrderMarkIsNotPartOfTheFirstColumnName) {
    // The three bytes are the UTF-8 byte order mark. If they stayed in the text, the first key
    // would not equal the plain column name and lookups by name would fail.
    Write("Table.csv", "\xEF\xBB\xBF필요 경험치\n0\n");
    const std::vector<CsvRow> rows = CSVReader::Read("Table");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (CsvRow{{"필요 경험치", 0}}));
}

TEST_F(CSVReaderFileTest, AMissingResourceIsAContentErrorNamingThePath) {
    const std::string path = (dir.path() / "Missing.csv").string();
    try {
        CSVReader::Read("Missing");
        FAIL() << "no error";
    } catch (const ContentError& error) {
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
}

}  // namespace
