#pragma once
// NumberFormat writes every number and clock value the game shows or stores as text: the short
// currency form with letter units, the comma-grouped form, fixed decimals, the general 7- and
// 15-digit forms, the exponent form, plain integers, countdown clocks and the stored local
// date-time stamp, which it also reads back strictly. Its rounding follows the game's runtime:
// a 64-bit float is first taken to 15 significant digits (a 32-bit float to 7), then to the
// wanted digits half away from zero. It does not choose which format a label uses (the managers
// do) and never reads a clock itself: "now" comes from the device clock the caller was given.

#include <array>
#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A calendar date and time of day with no zone, as the device's local clock shows it and as the
// game stores it ("yyyy-MM-dd HH:mm:ss"). Fields compare in order from year down to second, so
// two valid values compare as the moments they name.
struct LocalDateTime {
    int year = 1;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to the last day of the month
    int hour = 0;   // 0 to 23
    int minute = 0;
    int second = 0;

    friend auto operator<=>(const LocalDateTime&, const LocalDateTime&) = default;
};

class NumberFormat {
public:
    NumberFormat() = delete;

    // Unit suffixes of the short currency form: entry k stands for a decimal exponent of 3k to
    // 3k + 2 ("" below a thousand, "A" thousands, "B" millions, ... "CX" up to 10^308, the top
    // of a 64-bit float). Entry n is n written as a spreadsheet column label.
    static constexpr int kCurrencyUnitCount = 103;
    static const std::array<std::string, kCurrencyUnitCount>& CurrencyUnits();

    // What the short form shows for amounts below one and for formatting failures.
    static constexpr std::string_view Zero = "0";

    // The short form with letter units: 1234567 reads "1.23B", 1500 "1.50A", 12000 "12A",
    // 999 "999". Magnitudes below one read "0", infinities "Infinity"; NaN logs a warning and
    // reads "0".
    static std::string ToCurrencyString(double number);

    // Rounded half away from zero to a whole number and grouped by three with commas:
    // "1,234,567", "-1,235". Every integer digit is exact, even for the largest 64-bit float.
    // A value that rounds to zero reads "0" without a sign; NaN reads "NaN" and the
    // infinities "Infinity" and "-Infinity".
    static std::string Comma_Set(double value);

    // Fixed decimals ("F1", "F2" style): 4.55 with 1 decimal reads "4.6", 4.515f reads "4.5".
    // A result that rounds to zero carries no sign ("0.0" for -0.04). decimals >= 0.
    static std::string Fixed(double value, int decimals);
    static std::string Fixed(float value, int decimals);

    // Exponent form ("E6" style): one digit, `decimals` decimals, "E", the exponent's sign and
    // at least three exponent digits, 123456 with 6 decimals reading "1.234560E+005".
    // decimals from 0 to 14.
    static std::string Exponential(double value, int decimals);

    // The shortest text of up to 15 (64-bit) or 7 (32-bit) significant digits, switching to
    // "1E+15" style when the exponent reaches the digit count or falls below -4. Also how a
    // 64-bit float is written into the diagnostic log.
    static std::string General(double value);
    static std::string General(float value);

    // Plain digits with a leading "-" for negatives and no separators.
    static std::string Integer(int64_t value);

    // Clock texts "HH:mm" and "HH:mm:ss", each field zero-padded to two digits. The hours of a
    // countdown may pass 23 and then print with as many digits as they need. Fields >= 0.
    static std::string HoursMinutes(int hours, int minutes);
    static std::string HoursMinutesSeconds(int hours, int minutes, int seconds);

    // The stored stamp "yyyy-MM-dd HH:mm:ss" (zero-padded, 24-hour clock).
    static std::string FormatDateTime(const LocalDateTime& value);
    // Reads a stamp written by FormatDateTime. Anything else (other separators, missing padding,
    // surrounding text, a field out of range, a day the month does not have, year 0) gives
    // nullopt, so a damaged stamp is noticed instead of misread.
    static std::optional<LocalDateTime> ParseDateTime(std::string_view text);

    // Conversions between the fields and a count of seconds, reading the fields as if they were
    // UTC: plain calendar arithmetic with no zone or daylight-saving shifts. The value must hold
    // a valid date and time.
    static std::chrono::sys_seconds ToSysSeconds(const LocalDateTime& value);
    static LocalDateTime FromSysSeconds(std::chrono::sys_seconds time);
    // Moves the value by a number of seconds (negative goes back) across day, month and year
    // boundaries, leap days included.
    static LocalDateTime AddSeconds(const LocalDateTime& value, int64_t seconds);
    // The same day at 00:00:00.
    static LocalDateTime DatePart(const LocalDateTime& value);
};
