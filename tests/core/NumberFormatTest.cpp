/*
 * Pins the text forms of numbers, clocks and timestamps, down to the digit where rounding turns.
 * Most tests are tables of inputs and expected texts, while the timestamp tests also check
 * parsing, calendar arithmetic and ordering. For the currency and fixed forms, a slow reference
 * works on exact decimal digit strings: ExactDigits expands a double, RoundDigits shortens it in
 * stages, and ReferenceFixed and ReferenceCurrency lay out the result. The last test compares that
 * reference with NumberFormat over thousands of generated values.
 */
#include "core/NumberFormat.h"

#include <array>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Log.h"

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Shared by the tables whose only input is a double; forms that also take a decimal count declare
// their own Case.
struct DoubleCase {
    double value;
    const char* expected;
};

TEST(NumberFormatTest, ToCurrencyStringTable) {
    // The decimal exponent picks the unit: exponent / 3 is its index and exponent % 3 sets how
    // many digits stand before the point. 12345 is 1.234500E+004, so the unit is A and 12.345 is
    // shown as 12.35. The unit is fixed before the last rounding, which is why 999999 reads 1000A
    // and not 1B.
    const std::vector<DoubleCase> cases = {
        {0.99, "0"},
        {-0.5, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-1, "-1"},
        {5, "5"},
        {12.7, "12"},  // below a thousand the amount is truncated, not rounded
        {999, "999"},
        {1e3 - 0.0001, "999"},
        {999.9999999, "1A"},  // the six-decimal mantissa rounds up to exponent 3 first
        {-999.9999999, "-1A"},
        {1000, "1A"},
        {1500, "1.50A"},
        {12340, "12.34A"},
        {12345, "12.35A"},  // half away from zero, not to even
        {12000, "12A"},
        {100000, "100A"},
        {123456, "123.46A"},
        {999999, "1000A"},  // 9.999990 times 100 prints as 1000.00
        {1000000, "1B"},
        {1234567, "1.23B"},
        {-1234567, "-1.23B"},
        {1e15, "1E"},
        {999999999999999, "1E"},          // fifteen nines: the seven-digit mantissa carries
        {9007199254740992.0, "9.01E"},    // 2^53, past the whole numbers of fifteen digits
        {1234567890123456789.0, "1.23F"},
        {1e22, "10G"},
        {-1500, "-1.50A"},
        {2.5e28, "25I"},
        {1e300, "1CV"},
        {kLargest, "179.77CX"},
        {-kLargest, "-179.77CX"},
        {kInf, "Infinity"},
        {-kInf, "Infinity"},
        // The runtime takes a double to 15 digits before the six-decimal mantissa: 123454.9499...95
        // becomes 1.234550E+005 and then rounds to 123.46, where its exact value would give 123.45.
        {123454.94999999995, "123.46A"},
    };
    for (const DoubleCase& c : cases) {
        // A fresh capture for each value ties a stray log entry to the number that caused it.
        // Infinity too must pass without a warning.
        engine::LogCapture capture;
        EXPECT_EQ(NumberFormat::ToCurrencyString(c.value), c.expected) << "number " << c.value;
        EXPECT_TRUE(capture.entries().empty()) << "number " << c.value;
    }
}

TEST(NumberFormatTest, ToCurrencyStringOfNaNLogsTheFailureAndReadsZero) {
    engine::LogCapture capture;
    EXPECT_EQ(NumberFormat::ToCurrencyString(kNaN), "0");
    // This has to be an ASSERT: with no entry captured, the indexing below would read past the
    // end.
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(capture.entries()[0].text, "Failed - ToCurrencyString(NaN)");
}

TEST(NumberFormatTest, CurrencyUnitsCountLikeSpreadsheetColumns) {
    const auto& units = NumberFormat::CurrencyUnits();
    // The largest double has exponent 308, and 308 / 3 = 102 is the highest index needed; with the
    // empty unit at 0 that makes 103 entries. The letters count in base 26 without a zero: 102 = 3
    // · 26 + 24 gives C and X.
    ASSERT_EQ(units.size(), 103u);
    EXPECT_EQ(units[0], "");
    EXPECT_EQ(units[1], "A");
    EXPECT_EQ(units[2], "B");
    EXPECT_EQ(units[26], "Z");
    EXPECT_EQ(units[27], "AA");
    EXPECT_EQ(units[52], "AZ");
    EXPECT_EQ(units[53], "BA");
    EXPECT_EQ(units[79], "CA");
    EXPECT_EQ(units[102], "CX");
}

TEST(NumberFormatTest, CommaSetTable) {
    // The value is rounded to a whole number before grouping, and the sign is decided after
    // rounding. Unlike the fixed form, this one keeps every whole digit, so 2^60 and the largest
    // double appear in full.
    const std::vector<DoubleCase> cases = {
        {0, "0"},
        {-0.0, "0"},
        {-0.4, "0"},  // rounds to zero: no "-0"
        {0.5, "1"},
        {2.5, "3"},  // half away from zero, not to even
        {-2.5, "-3"},
        {1.4999, "1"},
        {0.49999999999999994, "0"},  // the largest double below one half: adding 0.5 would give 1
        {999, "999"},
        {1000, "1,000"},
        {-1234.5, "-1,235"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        {12345678, "12,345,678"},
        {4503599627370497.0, "4,503,599,627,370,497"},
        {1152921504606846976.0, "1,152,921,504,606,846,976"},  // 2^60: all digits, not 15
        {1e20, "100,000,000,000,000,000,000"},
        {kLargest,
         "179,769,313,486,231,570,814,527,423,731,704,356,798,070,567,525,844,996,598,917,476,803,157,260,780,028,"
         "538,760,589,558,632,766,878,171,540,458,953,514,382,464,234,321,326,889,464,182,768,467,546,703,537,516,"
         "986,049,910,576,551,282,076,245,490,090,389,328,944,075,868,508,455,133,942,304,583,236,903,222,948,165,"
         "808,559,332,123,348,274,797,826,204,144,723,168,738,177,180,919,299,881,250,404,026,184,124,858,368"},
        {kNaN, "NaN"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
    };
    for (const DoubleCase& c : cases) {
        EXPECT_EQ(NumberFormat::Comma_Set(c.value), c.expected) << "value " << c.value;
    }
}

TEST(NumberFormatTest, FixedTable) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    // Rounding happens twice: to 15 significant digits, then to the requested decimals. 1.005 is
    // stored slightly below its written value, but 15 digits restore 1.00500000000000, which then
    // rounds to 1.01. Whole digits past the fifteenth turn into zeros, as in the 18-digit row.
    const std::vector<Case> cases = {
        {4.55, 1, "4.6"},   // 4.5499999... in binary, but 4.55000000000000 at 15 digits
        {1.005, 2, "1.01"},
        {4.515, 2, "4.52"},
        {static_cast<double>(4.515f), 2, "4.51"},  // the float's value read as a double keeps 15 digits
        {0.125, 2, "0.13"},
        {-1.25, 1, "-1.3"},
        {-0.04, 1, "0.0"},  // rounds to zero: no sign
        {-0.0, 2, "0.00"},
        {0.05, 1, "0.1"},
        {0.004, 0, "0"},
        {0.6, 0, "1"},
        {2.5, 0, "3"},
        {9.995, 2, "10.00"},
        {123.456, 0, "123"},
        {7, 3, "7.000"},
        {1e20, 2, "100000000000000000000.00"},
        {123456789012345678.0, 0, "123456789012346000"},
        {kNaN, 1, "NaN"},
        {kInf, 1, "Infinity"},
        {-kInf, 1, "-Infinity"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberFormat::Fixed(c.value, c.decimals), c.expected) << c.value << " F" << c.decimals;
    }
}

TEST(NumberFormatTest, FixedOfFloatKeepsSevenDigits) {
    struct Case {
        // The field has to stay a float, since the type selects the precision: 4.515f gives 4.52
        // here, but 4.51 in FixedTable after being widened to double.
        float value;
        int decimals;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {3.02f, 1, "3.0"},
        {4.515f, 1, "4.5"},
        {4.515f, 2, "4.52"},  // 4.51499987 at full precision, 4.515000 at 7 digits
        {12.3456789f, 3, "12.346"},
        {-0.04f, 1, "0.0"},
        {1.5f, 0, "2"},
        {99.99999f, 4, "100.0000"},  // 99.99999237 at full precision: seven digits, then the carry
        {0.00005f, 4, "0.0001"},     // 4.99999987e-05, but 5.000000e-05 at seven digits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberFormat::Fixed(c.value, c.decimals), c.expected) << c.value << " F" << c.decimals;
    }
}

TEST(NumberFormatTest, ExponentialTable) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    // The exponent carries a sign and at least three digits, and with 0 decimals the point goes
    // too. A carry moves the exponent: 999.9999999 at six decimals becomes 1.000000E+003, not
    // 10.000000E+002.
    const std::vector<Case> cases = {
        {123456, 6, "1.234560E+005"},
        {999.9999999, 6, "1.000000E+003"},
        {-1500, 2, "-1.50E+003"},
        {0, 6, "0.000000E+000"},
        {0.00012345, 3, "1.235E-004"},
        {kLargest, 6, "1.797693E+308"},
        {5, 0, "5E+000"},
        {kNaN, 6, "NaN"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberFormat::Exponential(c.value, c.decimals), c.expected) << c.value << " E" << c.decimals;
    }
}

TEST(NumberFormatTest, GeneralOfDoubleTable) {
    // At most 15 significant digits are kept and trailing zeros dropped. The plain form holds from
    // 0.0001 up to below 1e15; outside that range an exponent of at least two digits appears, as
    // in 1E-05.
    const std::vector<DoubleCase> cases = {
        {0, "0"},
        {-0.0, "0"},
        {100, "100"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"},
        {43.19999983906746, "43.1999998390675"},
        {static_cast<double>(0.1f), "0.100000001490116"},
        {123456789012345.0, "123456789012345"},
        {1e14, "100000000000000"},
        {1e15, "1E+15"},
        {123456789012345678.0, "1.23456789012346E+17"},
        {1000000000000005.0, "1.00000000000001E+15"},  // an exact tie at the 16th digit rounds up
        {1725151119.857605, "1725151119.8576"},  // reads ...8576050 at 17 digits, but is ...857604980...
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {0.00001, "1E-05"},
        {1.5e-10, "1.5E-10"},
        {1e100, "1E+100"},
        {kLargest, "1.79769313486232E+308"},
        {4.9406564584124654e-324, "4.94065645841247E-324"},
        {kNaN, "NaN"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
    };
    for (const DoubleCase& c : cases) {
        EXPECT_EQ(NumberFormat::General(c.value), c.expected) << "value " << c.value;
    }
}

TEST(NumberFormatTest, GeneralOfFloatTable) {
    struct Case {
        float value;
        const char* expected;
    };
    // Floats keep seven digits and switch to the exponent form at 1e7. The literal 16777217 has no
    // float of its own and is stored as 16777216, hence 1.677722E+07.
    const std::vector<Case> cases = {
        {0.1f * 3, "0.3"},
        {0.1f, "0.1"},
        {3.14159265f, "3.141593"},
        {1234567.0f, "1234567"},
        {1e7f, "1E+07"},
        {16777217.0f, "1.677722E+07"},
        {-0.00001f, "-1E-05"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberFormat::General(c.value), c.expected) << "value " << c.value;
    }
}

TEST(NumberFormatTest, IntegersAndClocks) {
    EXPECT_EQ(NumberFormat::Integer(0), "0");
    EXPECT_EQ(NumberFormat::Integer(1234567), "1234567");
    // The lowest 64-bit value has no positive counterpart, so code that negates first and then
    // prints would overflow here.
    EXPECT_EQ(NumberFormat::Integer(std::numeric_limits<int64_t>::min()), "-9223372036854775808");

    EXPECT_EQ(NumberFormat::HoursMinutes(0, 0), "00:00");
    EXPECT_EQ(NumberFormat::HoursMinutes(5, 7), "05:07");
    EXPECT_EQ(NumberFormat::HoursMinutes(23, 59), "23:59");
    EXPECT_EQ(NumberFormat::HoursMinutesSeconds(7, 0, 9), "07:00:09");
    // Hours are not wrapped at 24 and may take more than two digits, so the form also suits
    // durations.
    EXPECT_EQ(NumberFormat::HoursMinutesSeconds(47, 59, 59), "47:59:59");
    EXPECT_EQ(NumberFormat::HoursMinutesSeconds(125, 3, 4), "125:03:04");
}

TEST(NumberFormatTest, DateTimeTextRoundTrips) {
    // The year is padded to four digits, which keeps each text at the fixed width the parser
    // requires: year 5 is written 0005.
    const std::vector<std::pair<LocalDateTime, const char*>> cases = {
        {{2024, 2, 29, 7, 5, 9}, "2024-02-29 07:05:09"},
        {{2000, 2, 29, 23, 59, 59}, "2000-02-29 23:59:59"},
        {{1999, 12, 31, 0, 0, 0}, "1999-12-31 00:00:00"},
        {{5, 1, 1, 12, 0, 0}, "0005-01-01 12:00:00"},
        {{9999, 12, 31, 23, 59, 59}, "9999-12-31 23:59:59"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(NumberFormat::FormatDateTime(value), text);
        const auto parsed = NumberFormat::ParseDateTime(text);
        // Stops the test before the line below dereferences an empty optional.
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(*parsed, value) << text;
    }
}

TEST(NumberFormatTest, ParseDateTimeRejectsDamagedStamps) {
    // Groups of damage: wrong length or extra characters, wrong separators, signs where a digit
    // belongs, and fields outside the calendar or clock. The signed rows matter because a general
    // integer parser could accept +024 or -1 as numbers.
    const std::vector<const char*> damaged = {
        "",
        "2024-01-01",
        "2024-01-01 00:00",
        "2024-01-01 00:00:00 ",
        " 2024-01-01 00:00:00",
        "2024-01-01 00:00:00Z",
        "2024-1-01 00:00:00",
        "2024/01/01 00:00:00",
        "2024-01-01T00:00:00",
        "2024-01-01 00:00:0x",
        "+024-01-01 00:00:00",
        "2024-01-01 -1:00:00",
        "0000-01-01 00:00:00",
        "2024-00-10 00:00:00",
        "2024-13-01 00:00:00",
        "2024-01-00 00:00:00",
        "2024-01-32 00:00:00",
        "2024-04-31 00:00:00",
        "2023-02-29 00:00:00",
        "1900-02-29 00:00:00",  // centuries are leap years only every 400 years
        "2024-01-01 24:00:00",
        "2024-01-01 23:60:00",
        "2024-01-01 23:59:60",
    };
    for (const char* text : damaged) {
        EXPECT_FALSE(NumberFormat::ParseDateTime(text).has_value()) << "'" << text << "'";
    }
}

TEST(NumberFormatTest, DateTimeSecondsConversions) {
    using std::chrono::seconds;
    using std::chrono::sys_seconds;
    // The fields are counted as they stand, with no time zone shift. For the moment before the
    // epoch, the day must be found by rounding down: -1 second is day -1 at second 86,399, whereas
    // division towards zero would give day 0.
    const std::vector<std::pair<LocalDateTime, int64_t>> cases = {
        {{1970, 1, 1, 0, 0, 0}, 0},
        {{1969, 12, 31, 23, 59, 59}, -1},  // before the epoch the day still starts at midnight
        {{2000, 3, 1, 0, 0, 0}, 951868800},
        {{2024, 2, 29, 12, 34, 56}, 1709210096},
    };
    for (const auto& [value, count] : cases) {
        EXPECT_EQ(NumberFormat::ToSysSeconds(value), sys_seconds{seconds{count}});
        EXPECT_EQ(NumberFormat::FromSysSeconds(sys_seconds{seconds{count}}), value) << count;
    }
}

TEST(NumberFormatTest, AddSecondsCrossesCalendarBoundaries) {
    struct Case {
        LocalDateTime from;
        int64_t seconds;
        LocalDateTime expected;
    };
    // The year row adds 366 days because 2024 is a leap year. Negative amounts borrow across the
    // same boundaries: one second before 1 March 2024 is still 29 February.
    const std::vector<Case> cases = {
        {{2024, 5, 10, 8, 0, 0}, 0, {2024, 5, 10, 8, 0, 0}},
        {{2024, 5, 10, 8, 59, 30}, 45, {2024, 5, 10, 9, 0, 15}},
        {{2024, 5, 10, 23, 59, 59}, 1, {2024, 5, 11, 0, 0, 0}},
        {{2024, 4, 30, 23, 0, 0}, 3600, {2024, 5, 1, 0, 0, 0}},
        {{2024, 2, 28, 23, 0, 0}, 3600, {2024, 2, 29, 0, 0, 0}},
        {{2023, 2, 28, 23, 59, 30}, 30, {2023, 3, 1, 0, 0, 0}},
        {{2023, 12, 31, 23, 59, 59}, 1, {2024, 1, 1, 0, 0, 0}},
        {{2024, 1, 1, 0, 0, 0}, 366 * 86400, {2025, 1, 1, 0, 0, 0}},
        {{2024, 3, 1, 0, 0, 0}, -1, {2024, 2, 29, 23, 59, 59}},
        {{2024, 1, 1, 0, 0, 0}, -86400, {2023, 12, 31, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberFormat::AddSeconds(c.from, c.seconds), c.expected)
            << NumberFormat::FormatDateTime(c.from) << " + " << c.seconds;
    }
}

TEST(NumberFormatTest, DateTimesCompareAsMomentsAndKeepTheirDate) {
    const LocalDateTime morning{2024, 2, 1, 9, 30, 0};
    // The extra parentheses keep the commas inside the braces from being taken as macro argument
    // separators.
    EXPECT_LT((LocalDateTime{2024, 1, 31, 23, 59, 59}), morning);  // month outranks day
    EXPECT_LT(morning, (LocalDateTime{2024, 2, 1, 9, 30, 1}));
    EXPECT_GT((LocalDateTime{2025, 1, 1, 0, 0, 0}), morning);
    EXPECT_EQ(NumberFormat::DatePart(morning), (LocalDateTime{2024, 2, 1, 0, 0, 0}));
    EXPECT_LT(NumberFormat::DatePart(morning), morning);
}

// A decimal written out: the digits (no leading or trailing zeros needed) and how many of them
// stand before the point (zero or negative for values below 0.1).
struct DigitString {
    // Read as 0.digits times ten to the power of point: 123.4 is "1234" with point 3, and 0.05 is
    // "5" with point -1.
    std::string digits;
    int point = 0;
};

// The exact binary value of a positive finite double, every digit.
DigitString ExactDigits(double magnitude) {
    // A double has at most 767 significant digits, so one digit plus 770 decimals holds any of
    // them exactly. With the point and the exponent the text stays below 800 characters.
    std::array<char, 800> text;
    const char* end = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                    std::chars_format::scientific, 770).ptr;
    const std::string written(static_cast<const char*>(text.data()), end);
    const std::size_t e = written.find('e');
    DigitString d;
    // Joins the digit before the point to those after it. For 150 the text starts 1.5 and ends
    // e+02, so the digits begin 15 and point is 2 + 1 = 3.
    d.digits = written.substr(0, 1) + written.substr(2, e - 2);
    d.point = std::stoi(written.substr(e + 1)) + 1;
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero on the digit after them.
DigitString RoundDigits(DigitString d, int keep) {
    if (keep >= static_cast<int>(d.digits.size())) return d;
    // The first kept place would lie more than one position left of the first digit, so the value
    // is below a tenth of that place and rounds to zero. With keep equal to 0 the first digit
    // still decides: 0.06 at one decimal becomes 0.1.
    if (keep < 0) return DigitString{};
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (!up) return d;
    // Trailing nines turn to zeros until a digit can take the carry.
    int i = keep - 1;
    while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') d.digits[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
        ++d.digits[static_cast<std::size_t>(i)];
    } else {
        // The carry ran off the front: "999" kept to 2 digits becomes "00", then "100", is cut to
        // "10", and point grows by one. The max keeps the new 1 when keep is 0.
        d.digits.insert(d.digits.begin(), '1');
        d.digits.resize(static_cast<std::size_t>(std::max(keep, 1)));
        ++d.point;
    }
    return d;
}

char DigitOf(const DigitString& d, int index) {
    // Positions outside the string read as 0. That supplies the zeros after the point in 0.05 and
    // the trailing zeros of large whole numbers.
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(index)] : '0';
}

// An empty string, as RoundDigits can return, counts as zero as well.
bool IsZero(const DigitString& d) { return d.digits.find_first_not_of('0') == std::string::npos; }

// The fixed form worked out digit by digit from the exact value: first to `precision`
// significant digits, then to `decimals` decimals, both half away from zero.
std::string ReferenceFixed(double value, int decimals, int precision) {
    const DigitString first = RoundDigits(ExactDigits(std::fabs(value)), precision);
    // The second rounding sees only the digits the first one kept. For 4.55 the first stage leaves
    // 4.55 exactly, and keeping 1 + 1 = 2 digits then gives 4.6.
    const DigitString shown = RoundDigits(first, first.point + decimals);
    // The sign depends on the rounded digits: -0.04 at one decimal has nothing left and prints
    // 0.0.
    std::string out = value < 0 && !IsZero(shown) ? "-" : "";
    if (shown.point > 0 && !IsZero(shown)) {
        for (int i = 0; i < shown.point; ++i) out += DigitOf(shown, i);
    } else {
        out += '0';
    }
    if (decimals > 0) out += '.';
    for (int place = 0; place < decimals; ++place) out += IsZero(shown) ? '0' : DigitOf(shown, shown.point + place);
    return out;
}

// The currency form worked out the same way: 15 digits, then the seven of the exponent form,
// then two decimals beside the unit, which whole amounts drop.
std::string ReferenceCurrency(double value) {
    if (std::fabs(value) < 1) return "0";
    const DigitString mantissa = RoundDigits(RoundDigits(ExactDigits(std::fabs(value)), 15), 7);
    const int exponent = mantissa.point - 1;
    std::string out = value < 0 ? "-" : "";
    // The exponent is taken after rounding, but the printed amount is truncated from the original
    // value: 12.7 gives 12. Values that round up to 1000 have exponent 3 and go on to the unit
    // form.
    if (exponent < 3) return out + std::to_string(static_cast<std::int64_t>(std::fabs(value)));
    DigitString moved = mantissa;
    // Shifts the point so that one to three digits precede it: exponent 4 gives 1 + 1 = 2, turning
    // 1.2345 into 12.345.
    moved.point = 1 + exponent % 3;
    const DigitString shown = RoundDigits(moved, moved.point + 2);
    // A carry can make point 4. For 999999 the shown digits are 10000 with point 4, so 1000 is
    // printed, the decimals are 00 and drop out, and the unit stays A.
    for (int i = 0; i < shown.point; ++i) out += DigitOf(shown, i);
    const std::string decimals{DigitOf(shown, shown.point), DigitOf(shown, shown.point + 1)};
    if (decimals != "00") out += "." + decimals;
    return out + NumberFormat::CurrencyUnits()[static_cast<std::size_t>(exponent / 3)];
}

// Amounts the game meets (whole gold, prices with cents, halves that sit on a rounding edge,
// experience shares as 32-bit floats) and raw bit patterns of every magnitude.
TEST(NumberFormatTest, CurrencyAndFixedFormsMatchTheExactDigitsOverManyValues) {
    // A fixed seed makes each run draw the same values, so a failure can be repeated.
    std::mt19937_64 draws(20261224);
    std::vector<double> values;
    for (int i = 0; i < 4000; ++i) {
        const std::uint64_t r = draws();
        values.push_back(static_cast<double>(r % 100'000'000'000ULL));
        values.push_back(static_cast<double>(r % 2'000'000) / 1000.0);
        values.push_back(static_cast<double>(r % 20'000'000) / 20.0 + 0.5);
        // The shift leaves 53 bits, which a double holds exactly; ldexp then scales them by a
        // power of two from -120 to 39.
        values.push_back(std::ldexp(static_cast<double>(r >> 11), static_cast<int>(r % 160) - 120));
        const double bits = std::bit_cast<double>(r);
        // Raw bit patterns include infinities and NaN, which the digit-by-digit reference cannot
        // expand.
        if (std::isfinite(bits)) values.push_back(bits);
        values.push_back(static_cast<double>(static_cast<float>(r % 1'000'001) * 0.0001f));
    }
    for (int exponent = -6; exponent <= 22; ++exponent) {
        const double power = std::pow(10.0, exponent);
        // The neighbours on both sides of each power of ten, and the factors close to 1, test
        // whether rounding carries into the next exponent. The 1e300 only gives nextafter its
        // upward direction.
        for (const double near : {power, std::nextafter(power, 0.0), std::nextafter(power, 1e300), power * 0.9999995,
                                  power * 1.000005, -power * 1.5}) {
            values.push_back(near);
        }
    }
    for (const double value : values) {
        // ASSERT ends the test at the first mismatch instead of reporting thousands that share one
        // cause.
        ASSERT_EQ(NumberFormat::ToCurrencyString(value), ReferenceCurrency(value)) << value;
        for (const int decimals : {0, 2, 4}) {
            ASSERT_EQ(NumberFormat::Fixed(value, decimals), ReferenceFixed(value, decimals, 15)) << value;
            const auto single = static_cast<float>(value);
            // Doubles too large for a float become infinite here on IEEE arithmetic, and the
            // reference needs finite input. Widening single back to double is exact, so the
            // reference starts from the float's true value.
            if (std::isfinite(single)) {
                ASSERT_EQ(NumberFormat::Fixed(single, decimals), ReferenceFixed(single, decimals, 7)) << single;
            }
        }
    }
}

}  // namespace
