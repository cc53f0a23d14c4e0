/*
 * Checks the tagged form in which row values are read back, first on the codec alone and then
 * through a stored row. The codec cases pass a value through ReadValues and then Tagged, so both
 * steps are needed to reach the expected tag. The round-trip cases take a token from Player,
 * insert with it and read the same player's rows back, once for each storage the suite is
 * instantiated with.
 */
#include "BackendFixture.h"

#include "backend/RowValueCodec.h"

#include <cstdint>
#include <limits>
#include <string>

namespace {

using backend::RowValueCodec;
using backend_testing::BackendFixture;
using nlohmann::json;

// The tag follows the JSON type, not the look of the value: the string 1.5E+20 keeps its spelling
// under S, while the double 1.5e20 is written as 1.5e+20 under N. The int64 limits must come out
// digit for digit, which a detour through a double would spoil.
TEST(RowValueCodecTest, TextReadsBackAsSAndNumbersAsNText) {
    struct Case {
        json written;
        json readBack;
    };
    const Case cases[] = {
        {"1.5E+20", {{"S", "1.5E+20"}}},
        {"", {{"S", ""}}},
        {"용사", {{"S", "용사"}}},
        {42, {{"N", "42"}}},
        {-7, {{"N", "-7"}}},
        {std::numeric_limits<int64_t>::max(), {{"N", "9223372036854775807"}}},
        {std::numeric_limits<int64_t>::min(), {{"N", "-9223372036854775808"}}},
        {1.5e20, {{"N", "1.5e+20"}}},
        {0.1, {{"N", "0.1"}}},
    };
    for (const Case& c : cases) {
        const json stored = RowValueCodec::ReadValues({{"Value", c.written}});
        EXPECT_EQ(RowValueCodec::Tagged(stored["Value"]), c.readBack) << c.written.dump();
    }
}

TEST(RowValueCodecTest, ColumnNamesAreShortIdentifiersOutsideTheServiceColumns) {
    EXPECT_TRUE(RowValueCodec::IsValidColumnName("BestBaseDefense"));
    EXPECT_TRUE(RowValueCodec::IsValidColumnName("Weapon_3"));
    EXPECT_FALSE(RowValueCodec::IsValidColumnName("3Weapon"));
    EXPECT_FALSE(RowValueCodec::IsValidColumnName("a-b"));
    EXPECT_FALSE(RowValueCodec::IsValidColumnName(""));
    EXPECT_FALSE(RowValueCodec::IsValidColumnName(std::string(65, 'a')));
    EXPECT_TRUE(RowValueCodec::IsReservedColumn("inDate"));
    EXPECT_TRUE(RowValueCodec::IsReservedColumn("updatedAt"));
}

class RowValueRoundTripTest : public BackendFixture {};

TEST_P(RowValueRoundTripTest, SavedValuesComeBackWithTheirTagsAndNumbers) {
    const std::string token = Player("Roundtrip");
    const double big = 1.5e20;
    InsertRow(
        token,
        {{"Gold", "1.5E+20"}, {"GoldNumber", big}, {"Level", 57}, {"Exp", 12345678901234LL}, {"Nickname2", "닉네임"}});
    const json row = OwnRows(token)[0];
    EXPECT_EQ(row["Gold"], json({{"S", "1.5E+20"}}));
    // Text and number must parse to the very same double, hence the exact comparison without a
    // tolerance.
    EXPECT_EQ(std::stod(row["Gold"]["S"].get<std::string>()), big);
    EXPECT_EQ(std::stod(row["GoldNumber"]["N"].get<std::string>()), big);
    EXPECT_EQ(row["Level"], json({{"N", "57"}}));
    EXPECT_EQ(std::stoll(row["Exp"]["N"].get<std::string>()), 12345678901234LL);
    EXPECT_EQ(row["Nickname2"], json({{"S", "닉네임"}}));
}

TEST_P(RowValueRoundTripTest, ARefusedLongColumnNameIsCutAtACharacterBoundary) {
    const std::string token = Player("Cutter");
    // The allowed length ends inside the three bytes of "가".
    const std::string kept(RowValueCodec::kMaxColumnNameBytes - 1, 'a');
    const auto answer = service().InsertOwnRow(token, {{"table", "character"}, {"values", {{kept + "가나", 1}}}});
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.body["detail"], "bad column name '" + kept + "'");
    // The JSON library's dump throws on broken UTF-8, so half a character left in the message
    // would fail here.
    EXPECT_NO_THROW(answer.body.dump());
    EXPECT_TRUE(OwnRows(token).empty());
}

INSTANTIATE_TEST_SUITE_P(Storages, RowValueRoundTripTest, backend_testing::EveryStorage(), backend_testing::StorageName);

}  // namespace
