/*
 * Reads the system clock as epoch milliseconds and formats such values as UTC text, which
 * NewInDate extends with a random suffix.
 */
#include "backend/UtcTime.h"

#include <sodium.h>

#include <array>
#include <chrono>
#include <cstdio>

namespace backend {

int64_t UtcTime::SystemNow() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string UtcTime::FormatIso(int64_t millis) {
    using namespace std::chrono;
    const sys_time<milliseconds> instant{milliseconds(millis)};
    // Floor, not truncation, keeps the time of day positive before 1970: -1 gives
    // 1969-12-31T23:59:59.999Z.
    const sys_days day = floor<days>(instant);
    const year_month_day date{day};
    const hh_mm_ss<milliseconds> time{instant - day};
    std::array<char, 40> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text.data();
}

std::string UtcTime::NewInDate(int64_t millis) {
    std::array<unsigned char, 4> random{};
    randombytes_buf(random.data(), random.size());
    // Four random bytes give eight hex digits, plus one place for the terminator that
    // sodium_bin2hex writes.
    std::array<char, 2 * 4 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), random.data(), random.size());
    return FormatIso(millis) + "-" + hex.data();
}

}  // namespace backend
