/*
 * Checks the text form of a start time in both directions: Parse turns text into a UTC instant
 * plus an offset, and Format turns such a pair back into text. Tables of cases cover accepted
 * forms, refused forms with the reason given, and written forms. The last test also feeds the
 * written text to Parse again, so the two must change together.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/ClockStart.h"

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

ClockStart::UtcTime Utc(year_month_day date, milliseconds time) { return sys_days(date) + time; }

TEST(ClockStartTest, ReadsAnInstantWithItsOffset) {
    struct Case {
        const char* text;
        ClockStart::UtcTime utc;
        // Local time minus UTC, so it is positive east of Greenwich; the UTC instant is the
        // written time minus this offset.
        minutes offset;
    };
    // 00:30 at -05:30 is 06:00 UTC on the same day, while 08:15 at +09 on 1 March 2024 falls back
    // to 23:15 on 29 February. Digits past the millisecond are cut and not rounded: ",1239" gives
    // 123 ms. Seconds may be left out, and the offset may be Z, +09, +0900 or +09:00.
    const std::vector<Case> cases = {
        {"2026-12-24T23:59:00+09:00", Utc(2026y / 12 / 24, 14h + 59min), 9h},
        {"2026-12-24T23:59:30+0900", Utc(2026y / 12 / 24, 14h + 59min + 30s), 9h},
        {"2026-01-01T00:30:00-05:30", Utc(2026y / 1 / 1, 6h), -(5h + 30min)},
        {"2026-03-01T02:00:00Z", Utc(2026y / 3 / 1, 2h), 0min},
        {"2026-06-01T12:00:00+00:00", Utc(2026y / 6 / 1, 12h), 0min},
        {"2024-03-01T08:15+09", Utc(2024y / 2 / 29, 23h + 15min), 9h},  // back over a leap day
        {"2026-12-31T23:59:59.25+14:00", Utc(2026y / 12 / 31, 9h + 59min + 59s + 250ms), 14h},
        {"2026-12-31T23:59:59,1239-01:00", Utc(2027y / 1 / 1, 59min + 59s + 123ms), -1h},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const std::optional<ClockStart> start = ClockStart::Parse(c.text, error);
        // Stops here on a refusal, since the lines below read through the optional.
        ASSERT_TRUE(start) << error;
        EXPECT_EQ(start->utc, c.utc);
        EXPECT_EQ(start->offset, c.offset);
    }
}

TEST(ClockStartTest, RefusesWhatIsNotAnInstantWithAnOffsetAndSaysWhy) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // The reasons separate three kinds of fault: a complete time that lacks an offset, text of
    // another shape, and the right shape with values out of range. 2026 is no leap year, so 29
    // February is refused, and so are hour 24 and second 60. A single trailing space is enough to
    // refuse the text.
    const std::vector<Case> cases = {
        {"2026-12-24T23:59:00", "no offset"},
        {"2026-12-24T23:59", "no offset"},
        {"", "not a date and time"},
        {"tomorrow", "not a date and time"},
        {"2026-12-24 23:59:00+09:00", "not a date and time"},
        {"2026-12-24", "not a date and time"},
        {"26-12-24T23:59:00+09:00", "not a date and time"},
        {"2026-12-24T23:59:00+9", "not a date and time"},
        {"2026-12-24T23:59:00.+09:00", "not a date and time"},
        {"2026-12-24T23:59:00+09:00 ", "not a date and time"},
        {"2026-12-24T23:59:00KST", "not a date and time"},
        {"2026-02-29T10:00:00+09:00", "no such date"},
        {"2026-13-01T10:00:00+09:00", "no such date"},
        {"2026-12-24T24:00:00+09:00", "no such date"},
        {"2026-12-24T23:60:00+09:00", "no such date"},
        {"2026-12-24T23:59:60+09:00", "no such date"},
        {"2026-12-24T23:59:00+24:00", "no clock shows"},
        {"2026-12-24T23:59:00+09:60", "no clock shows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(ClockStart::Parse(c.text, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The message must quote the input as given; for the empty text that means a bare pair of
        // quotes.
        EXPECT_NE(error.find(std::string("'") + c.text + "'"), std::string::npos) << error;
    }
}

TEST(ClockStartTest, WritesAnInstantInTheFormItReads) {
    struct Case {
        ClockStart::UtcTime utc;
        minutes offset;
        const char* text;
    };
    // 15:00:30 UTC plus nine hours passes midnight, so the written date is a day later. A fraction
    // appears only when it is not zero, then with three digits, and a zero offset is written
    // +00:00 and not Z.
    const std::vector<Case> cases = {
        {Utc(2026y / 12 / 24, 15h + 30s), 9h, "2026-12-25T00:00:30+09:00"},
        {Utc(2026y / 1 / 1, 3h + 250ms), -(5h + 30min), "2025-12-31T21:30:00.250-05:30"},
        {Utc(2026y / 6 / 1, 12h), 0min, "2026-06-01T12:00:00+00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClockStart::Format(c.utc, c.offset), c.text);
        std::string error;
        EXPECT_EQ(ClockStart::Parse(c.text, error), (ClockStart{c.utc, c.offset})) << error;
    }
}

}  // namespace
