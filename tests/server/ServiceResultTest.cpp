/*
 * Checks how a server answer is classed as success or failure and how typed values are read out of
 * its JSON. Success and Failure take the raw body text and parse it, so json() and body() give one
 * answer in two forms, and a success whose body cannot be parsed turns into a failure. The later
 * tests pass single tagged objects straight to the static Row functions, which need no
 * ServiceResult instance and report an unreadable value as an empty optional.
 */
#include "server/ServiceResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace {

using Tag = ServiceResult::RowTag;

TEST(ServiceResultTest, ASuccessfulAnswerKeepsItsBodyAndItsJson) {
    ServiceResult result = ServiceResult::Success(R"({"inDate":"2026-12-22T06:00:00.000Z","rows":[]})");
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.status(), "");
    EXPECT_EQ(result.json()["inDate"], "2026-12-22T06:00:00.000Z");
    EXPECT_TRUE(result.json()["rows"].is_array());
    EXPECT_EQ(result.body(), R"({"inDate":"2026-12-22T06:00:00.000Z","rows":[]})");

    // Without an argument the JSON is an empty object, not null, so a success that has nothing to
    // say differs from one whose text could not be read.
    ServiceResult empty = ServiceResult::Success();
    EXPECT_TRUE(empty.succeeded());
    EXPECT_TRUE(empty.json().is_object());
    EXPECT_TRUE(empty.json().empty());
}

TEST(ServiceResultTest, ABodyThatIsNotJsonMakesAClearFailure) {
    // A number beyond the range of a double is refused by the parser apart from syntax errors.
    for (const char* body : {"<html>502 Bad Gateway</html>", R"({"utcTime":)", "OK", R"({"utcTime": 1e400})"}) {
        SCOPED_TRACE(body);
        ServiceResult result = ServiceResult::Success(body);
        EXPECT_FALSE(result.succeeded());
        EXPECT_EQ(result.status(), ServiceResult::kStatusUnreadable);
        EXPECT_NE(result.error().find("not JSON"), std::string::npos);
        // The raw text survives the failed parse, so a caller can still log what the server really
        // sent.
        EXPECT_EQ(result.body(), body);
        EXPECT_TRUE(result.json().is_null());
    }
}

TEST(ServiceResultTest, AFailureCarriesStatusErrorAndDetail) {
    ServiceResult blocked = ServiceResult::Failure("403", "도배", "", R"({"reason":"도배"})");
    EXPECT_FALSE(blocked.succeeded());
    EXPECT_EQ(blocked.status(), ServiceResult::kStatusBlocked);
    EXPECT_EQ(blocked.error(), "도배");
    // The body of a failure is parsed too, which is how a reason sent along with a 403 can be
    // read.
    EXPECT_EQ(blocked.json()["reason"], "도배");

    ServiceResult refused = ServiceResult::Failure("400", "bad nickname", "nickname is too long", "Bad Request");
    EXPECT_EQ(refused.status(), ServiceResult::kStatusRefused);
    EXPECT_EQ(refused.detail(), "nickname is too long");
    EXPECT_EQ(refused.body(), "Bad Request");
    // A failure whose body is plain text keeps its own status 400. Only its JSON is null, so
    // kStatusUnreadable does not replace the real cause.
    EXPECT_TRUE(refused.json().is_null());

    ServiceResult offline = ServiceResult::NoConnection("timed out");
    EXPECT_FALSE(offline.succeeded());
    EXPECT_EQ(offline.status(), ServiceResult::kStatusNoConnection);
    EXPECT_EQ(offline.error(), "timed out");

    // A result that nobody has filled in counts as a failure.
    EXPECT_FALSE(ServiceResult().succeeded());
}

TEST(ServiceResultTest, ReadsTaggedRowValues) {
    struct Case {
        const char* value;
        Tag tag;
        std::optional<std::string> text;
        std::optional<double> number;
        std::optional<std::int64_t> longValue;
        std::optional<std::int32_t> intValue;
    };
    // The numbers sit on the edges of the types: 2147483648 is one above the int range, so it
    // reads as a long but not as an int. 9223372036854775807 and 9223372036854775808 become the
    // same double, yet only the first is a long, so the long cannot be derived from the double.
    // The number functions also accept an S tag, as the row with 1.5E+20 shows.
    const Case cases[] = {
        {R"({"S":"용사"})", Tag::S, "용사", std::nullopt, std::nullopt, std::nullopt},
        {R"({"S":""})", Tag::S, "", std::nullopt, std::nullopt, std::nullopt},
        {R"({"N":"42"})", Tag::N, "42", 42.0, 42, 42},
        {R"({"N":"-7"})", Tag::N, "-7", -7.0, -7, -7},
        {R"({"S":"1.5E+20"})", Tag::S, "1.5E+20", 1.5e20, std::nullopt, std::nullopt},
        {R"({"N":"0.25"})", Tag::N, "0.25", 0.25, std::nullopt, std::nullopt},
        {R"({"N":"2147483648"})", Tag::N, "2147483648", 2147483648.0, 2147483648LL, std::nullopt},
        {R"({"N":"9223372036854775807"})", Tag::N, "9223372036854775807", 9223372036854775807.0,
         INT64_MAX, std::nullopt},
        {R"({"N":"9223372036854775808"})", Tag::N, "9223372036854775808", 9223372036854775808.0,
         std::nullopt, std::nullopt},
        {R"({"N":"12abc"})", Tag::N, "12abc", std::nullopt, std::nullopt, std::nullopt},
        {R"({"N":" 12"})", Tag::N, " 12", std::nullopt, std::nullopt, std::nullopt},
        {R"({"N":""})", Tag::N, "", std::nullopt, std::nullopt, std::nullopt},
        // Not a tagged value.
        {R"({"N":12})", Tag::None, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {R"({"X":"1"})", Tag::None, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {R"({"S":"1","N":"1"})", Tag::None, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {R"({})", Tag::None, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {R"("plain")", Tag::None, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {R"(null)", Tag::None, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        nlohmann::json value = nlohmann::json::parse(c.value);
        EXPECT_EQ(ServiceResult::TagOf(value), c.tag);
        EXPECT_EQ(ServiceResult::RowText(value), c.text);
        EXPECT_EQ(ServiceResult::RowDouble(value), c.number);
        EXPECT_EQ(ServiceResult::RowLong(value), c.longValue);
        // An empty expected optional demands an empty result, so a fallback such as 0 for "12abc"
        // would fail here.
        EXPECT_EQ(ServiceResult::RowInt(value), c.intValue);
    }
}

TEST(ServiceResultTest, ADoubleTravelsAsFifteenDigitTextAndComesBackTheSame) {
    // The text has 15 significant digits, the most that a double is sure to keep through a decimal
    // round trip.
    nlohmann::json value = {{"S", "1.23456789012346E+20"}};
    std::optional<double> back = ServiceResult::RowDouble(value);
    ASSERT_TRUE(back.has_value());
    EXPECT_DOUBLE_EQ(*back, 1.23456789012346e20);
}

}  // namespace
