/*
 * Turns ISO 8601 text into a UTC instant plus its offset, and an instant back into such text.
 * Parse walks the text once with Reader, whose reads return false or -1 when the text does not
 * fit, and stops at the first problem with a message quoting the input. It checks shape first and
 * the calendar last. Format adds the offset again, so both directions hold to local time = UTC +
 * offset.
 */
#include "app/ClockStart.h"

#include <cstdio>

namespace {

constexpr int kMaxOffsetHours = 23;       // the largest offset ISO 8601 can write, +23:59
constexpr int kMillisDigits = 3;           // digits of a fraction kept; more are cut off
constexpr const char* kExample = "2026-12-24T23:59:00+09:00";

// Reads text front to back; every read fails once one has failed.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return at_ == text_.size(); }
    bool Peek(char c) const { return at_ < text_.size() && text_[at_] == c; }
    bool Take(char c) {
        if (!Peek(c)) return false;
        ++at_;
        return true;
    }
    // Exactly `count` digits as a number, or -1.
    int Digits(int count) {
        // A failed read may already have consumed some digits, so the caller has to give up rather
        // than try another form at the same place.
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9') return -1;
            value = value * 10 + (text_[at_++] - '0');
        }
        return value;
    }
    // One or more digits read as a fraction of a second, in whole milliseconds, or -1.
    int FractionMillis() {
        int millis = 0;
        int digits = 0;
        // Digits past the third are consumed but not stored, so the offset after them can still be
        // read: "2509" gives 250.
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            if (digits < kMillisDigits) millis = millis * 10 + (text_[at_] - '0');
            ++digits;
            ++at_;
        }
        if (digits == 0) return -1;
        // Scales short fractions up to milliseconds: "25" becomes 250 and "5" becomes 500.
        for (int i = digits; i < kMillisDigits; ++i) millis *= 10;
        return millis;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<ClockStart> ClockStart::Parse(std::string_view text, std::string& error) {
    std::string quoted(1, '\'');
    quoted.append(text);
    quoted += '\'';
    const std::string malformed = quoted + " is not a date and time like " + kExample;
    Reader in(text);
    const int year = in.Digits(4);
    // A missing separator yields the same -1 as bad digits, so one test below covers the date,
    // hour and minute.
    const int month = in.Take('-') ? in.Digits(2) : -1;
    const int day = in.Take('-') ? in.Digits(2) : -1;
    const int hour = in.Take('T') ? in.Digits(2) : -1;
    const int minute = in.Take(':') ? in.Digits(2) : -1;
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0) {
        error = malformed;
        return std::nullopt;
    }
    int second = 0;
    int millis = 0;
    if (in.Take(':')) {
        second = in.Digits(2);
        // A fraction is accepted only after seconds, with either a point or a comma before it.
        if (second >= 0 && (in.Take('.') || in.Take(','))) millis = in.FractionMillis();
        if (second < 0 || millis < 0) {
            error = malformed;
            return std::nullopt;
        }
    }
    // Without an offset the text names no single instant, so it is refused with its own hint
    // instead of assuming a zone.
    if (in.AtEnd()) {
        error = quoted + " has no offset from UTC: end it with one, like +09:00, -05:00 or Z";
        return std::nullopt;
    }
    int offsetMinutes = 0;
    if (!in.Take('Z')) {
        // The sign is noted before Take consumes it.
        const bool west = in.Peek('-');
        if (!in.Take('+') && !in.Take('-')) {
            error = malformed;
            return std::nullopt;
        }
        const int hours = in.Digits(2);
        int minutes = 0;
        // Offset minutes and their colon are optional: "+09", "+0900" and "+09:00" all give 540
        // minutes, while "+09:" fails for want of digits.
        if (hours >= 0 && !in.AtEnd()) {
            in.Take(':');
            minutes = in.Digits(2);
        }
        if (hours < 0 || minutes < 0) {
            error = malformed;
            return std::nullopt;
        }
        if (hours > kMaxOffsetHours || minutes > 59) {
            error = quoted + " has an offset from UTC that no clock shows";
            return std::nullopt;
        }
        // The sign covers hours and minutes together, so "-05:30" is -330.
        offsetMinutes = (hours * 60 + minutes) * (west ? -1 : 1);
    }
    // Anything left after the offset makes the whole text malformed.
    if (!in.AtEnd()) {
        error = malformed;
        return std::nullopt;
    }

    using namespace std::chrono;
    // The local integers year, month and day hide the chrono types of the same names, hence the
    // full qualification.
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    // Two digits can still be out of range: this refuses February 30, hour 24 and a leap second
    // written as 60.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) {
        error = quoted + " names no such date or time of day";
        return std::nullopt;
    }
    const minutes offset(offsetMinutes);
    const UtcTime local = sys_days(date) + hours(hour) + std::chrono::minutes(minute) + seconds(second) +
                          milliseconds(millis);
    // The offset is subtracted to reach UTC: 23:59 at +09:00 is stored as 14:59.
    return ClockStart{local - offset, offset};
}

std::string ClockStart::Format(UtcTime utc, std::chrono::minutes offset) {
    using namespace std::chrono;
    const UtcTime local = utc + offset;
    // Rounding down rather than toward zero keeps the time of day non-negative for instants before
    // 1970.
    const sys_days day = floor<days>(local);
    const year_month_day date(day);
    const hh_mm_ss<milliseconds> time(local - day);
    // The sign is printed separately, because -30 / 60 is 0 and "-00:30" would otherwise lose it.
    const long long offsetMinutes = offset.count() < 0 ? -offset.count() : offset.count();
    char text[64];
    int length = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld", static_cast<int>(date.year()),
                               static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                               static_cast<long long>(time.hours().count()),
                               static_cast<long long>(time.minutes().count()),
                               static_cast<long long>(time.seconds().count()));
    if (time.subseconds().count() != 0) {
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), ".%03lld",
                                static_cast<long long>(time.subseconds().count()));
    }
    // A zero offset prints as "+00:00", so text parsed with "Z" comes back in that form.
    std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), "%c%02lld:%02lld",
                  offset.count() < 0 ? '-' : '+', offsetMinutes / 60, offsetMinutes % 60);
    return text;
}
