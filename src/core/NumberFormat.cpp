#include "core/NumberFormat.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

#include "engine/Log.h"

namespace {

constexpr int kDoubleDigits = 15;  // significant digits the runtime keeps of a 64-bit float
constexpr int kFloatDigits = 7;    // significant digits it keeps of a 32-bit float

// A 64-bit float's binary value written out in full has at most 767 significant digits; this
// many decimals in exponent form therefore show it exactly.
constexpr int kExactDecimals = 770;

constexpr int kCurrencyMantissaDecimals = 6;  // the short form starts from "d.ddddddE+eee"
constexpr int kCurrencyDecimals = 2;          // decimals shown beside a unit ("1.23B")
constexpr int kExponentsPerUnit = 3;          // a unit letter covers three decimal exponents
constexpr int kLettersPerUnitDigit = 26;      // unit labels count in letters A to Z

constexpr int kExponentFormDigits = 3;  // the exponent form pads its exponent to three digits
constexpr int kGeneralExponentDigits = 2;
// The general form writes plain decimals down to 0.0001 and switches to the exponent below it.
constexpr int kGeneralLowestPlainScale = -3;

constexpr int kGroupSize = 3;  // digits between two commas of the comma form

constexpr std::string_view kNaN = "NaN";
constexpr std::string_view kInfinity = "Infinity";
constexpr std::string_view kNegativeInfinity = "-Infinity";

// The significant digits of a number as the formats work on them: the value is
// ±0.d1 d2 ... dn × 10^scale with no trailing zeros; zero has no digits.
struct Decimal {
    std::array<char, kDoubleDigits + 2> digits{};
    int count = 0;
    int scale = 0;
    bool negative = false;
};

// The digit at index `index` of d (0 is the first significant digit); digits before the first
// or after the last are zeros.
char DigitAt(const Decimal& d, int index) { return index >= 0 && index < d.count ? d.digits[index] : '0'; }

// In "d.ddd...e±xx" text, digit `index` sits after the point from index 1 on.
char DigitInExponentText(const char* text, int index) { return index == 0 ? text[0] : text[index + 1]; }

// Whether the exact binary value's digit after its first `precision` digits is 5 or more.
bool ExactDigitRoundsUp(double magnitude, int precision) {
    std::array<char, kExactDecimals + 16> text;
    std::to_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::scientific, kExactDecimals);
    return DigitInExponentText(text.data(), precision) >= '5';
}

// The shortest text that reads back as `magnitude`, when it has at most `precision` digits:
// then it is the rounding the runtime would make. A normal double lies within half a unit in
// its last place of that text, less than 1.2e-16 of its value, while the nearest point halfway
// between two texts of 15 digits or fewer lies at least 5e-16 of the value away, so rounding
// the exact value lands on the same digits. Subnormal doubles have too few bits for that.
std::optional<Decimal> ShortDecimal(double magnitude, int precision) {
    if (precision > kDoubleDigits || !(magnitude >= std::numeric_limits<double>::min())) return std::nullopt;
    std::array<char, 32> text;
    const auto end =
        std::to_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::scientific).ptr;
    // "d[.ddd]e±xx"
    Decimal d;
    const char* at = text.data();
    for (; at != end && *at != 'e'; ++at) {
        if (*at == '.') continue;
        if (d.count == precision) return std::nullopt;
        d.digits[d.count++] = *at;
    }
    int exponent = 0;
    std::from_chars(at + 2, end, exponent);
    if (at[1] == '-') exponent = -exponent;
    d.scale = exponent + 1;
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    return d;
}

// Integer arithmetic wide enough to hold a 53-bit mantissa scaled by a few dozen powers of ten.
__extension__ typedef unsigned __int128 Wide;
constexpr int kWideBits = 128;
constexpr int kMantissaBits = 53;       // a 64-bit float's significand, the hidden bit included
constexpr int kExponentBias = 1075;     // the stored exponent of 2^0 times an integer significand
constexpr int kLargestWidePower = 38;   // 10^38 is the largest power of ten below 2^128

constexpr std::array<std::uint64_t, 20> kPowersOfTen = {
    1ULL, 10ULL, 100ULL, 1'000ULL, 10'000ULL, 100'000ULL, 1'000'000ULL, 10'000'000ULL, 100'000'000ULL,
    1'000'000'000ULL, 10'000'000'000ULL, 100'000'000'000ULL, 1'000'000'000'000ULL, 10'000'000'000'000ULL,
    100'000'000'000'000ULL, 1'000'000'000'000'000ULL, 10'000'000'000'000'000ULL,
    100'000'000'000'000'000ULL, 1'000'000'000'000'000'000ULL, 10'000'000'000'000'000'000ULL};

Wide PowerOfTen(int exponent) {
    constexpr int kLast = static_cast<int>(kPowersOfTen.size()) - 1;
    if (exponent <= kLast) return kPowersOfTen[static_cast<std::size_t>(exponent)];
    return Wide{kPowersOfTen[kLast]} * kPowersOfTen[static_cast<std::size_t>(exponent - kLast)];
}

// At least the bits 10^exponent needs (log2 10 < 3.322).
int BitsOfPowerOfTen(int exponent) { return (exponent * 3322 + 999) / 1000 + 1; }

// significand * 2^binaryExponent * 10^decimalShift rounded half away from zero, exactly; nullopt
// when the sum does not fit the wide integers.
std::optional<Wide> ScaledAndRounded(std::uint64_t significand, int binaryExponent, int decimalShift) {
    if (std::abs(decimalShift) > kLargestWidePower) return std::nullopt;
    const int up = std::max(decimalShift, 0);
    const int down = std::max(-decimalShift, 0);
    const int upBits = kMantissaBits + (up > 0 ? BitsOfPowerOfTen(up) : 0) + std::max(binaryExponent, 0);
    const int downBits = std::max(-binaryExponent, 0) + (down > 0 ? BitsOfPowerOfTen(down) : 0);
    if (upBits >= kWideBits || downBits >= kWideBits - 1) return std::nullopt;

    const Wide numerator = (Wide{significand} * PowerOfTen(up)) << std::max(binaryExponent, 0);
    const int shift = std::max(-binaryExponent, 0);
    Wide quotient;
    Wide remainder;
    Wide divisor;
    if (down == 0) {
        // Only a power of two divides: shift it off.
        divisor = Wide{1} << shift;
        quotient = numerator >> shift;
        remainder = numerator & (divisor - 1);
    } else {
        divisor = PowerOfTen(down) << shift;
        quotient = numerator / divisor;
        remainder = numerator % divisor;
    }
    if (2 * remainder >= divisor) ++quotient;
    return quotient;
}

// The exact binary value rounded half away from zero to `precision` significant digits with
// integer arithmetic, when the scaled value fits the wide integers: magnitudes from about 1e-8
// (1e-15 at 7 digits) to 1e38.
std::optional<Decimal> ExactDecimal(double magnitude, int precision) {
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int stored = static_cast<int>(bits >> (kMantissaBits - 1));
    constexpr int kInfiniteExponent = 0x7ff;
    if (stored == 0 || stored >= kInfiniteExponent || precision < 1 || precision > kDoubleDigits) return std::nullopt;
    const std::uint64_t significand = (bits & ((std::uint64_t{1} << (kMantissaBits - 1)) - 1)) |
                                      (std::uint64_t{1} << (kMantissaBits - 1));
    const int binaryExponent = stored - kExponentBias;

    // A whole amount of no more digits than wanted is its own rounding: only its digits are
    // needed. Gold, blood and most prices are whole.
    constexpr int kWholeShiftLimit = 10;  // a 53-bit significand shifted this far stays below 2^63
    const int dropped = -binaryExponent;
    const bool whole = binaryExponent >= 0
                           ? binaryExponent <= kWholeShiftLimit
                           : dropped < kMantissaBits && (significand & ((std::uint64_t{1} << dropped) - 1)) == 0;
    if (whole) {
        const std::uint64_t value = binaryExponent >= 0 ? significand << binaryExponent : significand >> dropped;
        if (value < kPowersOfTen[static_cast<std::size_t>(precision)]) {
            Decimal d;
            d.count = static_cast<int>(
                std::to_chars(d.digits.data(), d.digits.data() + d.digits.size(), value).ptr - d.digits.data());
            d.scale = d.count;
            while (d.digits[static_cast<std::size_t>(d.count - 1)] == '0') --d.count;
            return d;
        }
    }

    // floor(log10(2^k)) for the value's top bit k (exact with 78913 / 2^18 over a double's
    // exponents): the value's decimal exponent is that or one more, and a wrong guess shows as
    // a result of one digit too many or too few.
    const int topBit = binaryExponent + kMantissaBits - 1;
    int decimalExponent = (topBit * 78913) >> 18;
    // Powers of ten up to 10^19 are exact as doubles, so for those the comparison settles it.
    constexpr int kExactDoublePowers = static_cast<int>(kPowersOfTen.size());
    if (decimalExponent >= 0 && decimalExponent + 1 < kExactDoublePowers &&
        magnitude >= static_cast<double>(kPowersOfTen[static_cast<std::size_t>(decimalExponent + 1)])) {
        ++decimalExponent;
    }
    int shift = precision - 1 - decimalExponent;
    const Wide lowest = kPowersOfTen[static_cast<std::size_t>(precision - 1)];
    const Wide beyond = kPowersOfTen[static_cast<std::size_t>(precision)];
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::optional<Wide> scaled = ScaledAndRounded(significand, binaryExponent, shift);
        if (!scaled) return std::nullopt;
        if (*scaled >= beyond) {
            --shift;
            continue;
        }
        if (*scaled < lowest) {
            ++shift;
            continue;
        }
        Decimal d;
        std::to_chars(d.digits.data(), d.digits.data() + d.digits.size(), static_cast<std::uint64_t>(*scaled));
        d.count = precision;
        d.scale = precision - shift;
        while (d.count > 0 && d.digits[static_cast<std::size_t>(d.count - 1)] == '0') --d.count;
        return d;
    }
    return std::nullopt;
}

// The value rounded half away from zero to `precision` significant digits, the way the runtime
// reads a float before formatting it.
Decimal ToDecimal(double value, int precision) {
    Decimal d;
    d.negative = value < 0;
    const double magnitude = std::fabs(value);
    if (magnitude == 0) return d;
    if (const std::optional<Decimal> exact = ExactDecimal(magnitude, precision)) {
        Decimal quick = *exact;
        quick.negative = d.negative;
        return quick;
    }
    if (const std::optional<Decimal> shortest = ShortDecimal(magnitude, precision)) {
        Decimal quick = *shortest;
        quick.negative = d.negative;
        return quick;
    }

    // Two digits more than wanted, correctly rounded, decide the rounding, unless they read
    // exactly "50": the binary value may then lie just below or above the half, and only its
    // exact digits can tell.
    std::array<char, 48> text;
    const auto end = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                    std::chars_format::scientific, precision + 1)
                          .ptr;
    for (int i = 0; i < precision; ++i) d.digits[i] = DigitInExponentText(text.data(), i);
    const char firstExtra = DigitInExponentText(text.data(), precision);
    const char secondExtra = DigitInExponentText(text.data(), precision + 1);
    const bool roundUp = firstExtra == '5' && secondExtra == '0' ? ExactDigitRoundsUp(magnitude, precision)
                                                                 : firstExtra >= '5';

    // One digit, the point and precision + 1 decimals come before the 'e'.
    const char* exponentSign = text.data() + precision + 4;
    int exponent = 0;
    std::from_chars(exponentSign + 1, end, exponent);
    if (*exponentSign == '-') exponent = -exponent;

    d.count = precision;
    d.scale = exponent + 1;
    if (roundUp) {
        int i = precision - 1;
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits[0] = '1';
            ++d.scale;
        }
    }
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    return d;
}

// Keeps the first `position` significant digits, rounding half away from zero. A position of
// zero or below drops every digit (only the digit at position zero can still round up). A result
// of zero loses its sign, so nothing prints as "-0".
void RoundAt(Decimal& d, int position) {
    if (position < 0) {
        d.count = 0;
    } else if (position < d.count) {
        int i = position;
        if (d.digits[position] >= '5') {
            while (i > 0 && d.digits[i - 1] == '9') --i;
            if (i > 0) {
                ++d.digits[i - 1];
            } else {
                d.digits[0] = '1';
                ++d.scale;
                i = 1;
            }
        } else {
            while (i > 0 && d.digits[i - 1] == '0') --i;
        }
        d.count = i;
    }
    if (d.count == 0) {
        d.scale = 0;
        d.negative = false;
    }
}

void AppendExponent(std::string& out, int exponent, int minimumDigits) {
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    std::array<char, 12> text;
    const auto end = std::to_chars(text.data(), text.data() + text.size(), std::abs(exponent)).ptr;
    const int length = static_cast<int>(end - text.data());
    out.append(static_cast<std::size_t>(std::max(0, minimumDigits - length)), '0');
    out.append(text.data(), end);
}

// Writes the fixed form of d after rounding it at `decimals` decimals and says where it ends.
// `out` has room for the sign, every whole digit (a double's largest has 309), the point and
// the decimals.
char* WriteFixed(char* out, Decimal d, int decimals) {
    RoundAt(d, d.scale + decimals);
    if (d.negative) *out++ = '-';
    if (d.scale > 0) {
        for (int i = 0; i < d.scale; ++i) *out++ = DigitAt(d, i);
    } else {
        *out++ = '0';
    }
    if (decimals > 0) {
        *out++ = '.';
        for (int place = 1; place <= decimals; ++place) *out++ = DigitAt(d, d.scale + place - 1);
    }
    return out;
}

std::string FormatFixed(const Decimal& d, int decimals) {
    constexpr int kLongestWhole = 310;  // digits of the largest double, and a sign
    constexpr int kStackDecimals = 24;  // decimals written in a buffer on the stack; more take the heap
    if (decimals <= kStackDecimals) {
        std::array<char, kLongestWhole + 1 + kStackDecimals> text;
        return std::string(text.data(), WriteFixed(text.data(), d, decimals));
    }
    std::string out(static_cast<std::size_t>(kLongestWhole + 1 + decimals), '\0');
    out.resize(static_cast<std::size_t>(WriteFixed(out.data(), d, decimals) - out.data()));
    return out;
}

std::string FormatGeneral(Decimal d, int precision) {
    RoundAt(d, precision);
    if (d.count == 0) return "0";
    std::string out;
    if (d.negative) out += '-';
    const bool exponentForm = d.scale > precision || d.scale < kGeneralLowestPlainScale;
    const int wholeDigits = exponentForm ? 1 : d.scale;
    if (wholeDigits > 0) {
        for (int i = 0; i < wholeDigits; ++i) out += DigitAt(d, i);
    } else {
        out += '0';
    }
    if (d.count > wholeDigits) {
        out += '.';
        for (int i = wholeDigits; i < d.count; ++i) out += DigitAt(d, i);
    }
    if (exponentForm) AppendExponent(out, d.scale - 1, kGeneralExponentDigits);
    return out;
}

std::string FormatExponential(Decimal d, int decimals) {
    RoundAt(d, decimals + 1);
    std::string out;
    if (d.negative) out += '-';
    out += DigitAt(d, 0);
    if (decimals > 0) {
        out += '.';
        for (int i = 1; i <= decimals; ++i) out += DigitAt(d, i);
    }
    AppendExponent(out, d.count == 0 ? 0 : d.scale - 1, kExponentFormDigits);
    return out;
}

// The runtime's texts for values without digits; nullopt for finite values.
std::optional<std::string_view> SpecialText(double value) {
    if (std::isnan(value)) return kNaN;
    if (std::isinf(value)) return value > 0 ? kInfinity : kNegativeInfinity;
    return std::nullopt;
}

void AppendPadded(std::string& out, int64_t value, int width) {
    std::array<char, 24> text;
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    const int length = static_cast<int>(end - text.data());
    out.append(static_cast<std::size_t>(std::max(0, width - length)), '0');
    out.append(text.data(), end);
}

// The number in `length` digits at `offset`; the caller has checked that they are digits.
int ReadDigits(std::string_view text, std::size_t offset, std::size_t length) {
    int value = 0;
    for (std::size_t i = offset; i < offset + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

}  // namespace

const std::array<std::string, NumberFormat::kCurrencyUnitCount>& NumberFormat::CurrencyUnits() {
    static const std::array<std::string, kCurrencyUnitCount> units = [] {
        std::array<std::string, kCurrencyUnitCount> table;
        for (int n = 1; n < kCurrencyUnitCount; ++n) {
            // Bijective base 26: after Z comes AA, as in spreadsheet columns.
            for (int rest = n; rest > 0; rest = (rest - 1) / kLettersPerUnitDigit) {
                table[n].insert(table[n].begin(), static_cast<char>('A' + (rest - 1) % kLettersPerUnitDigit));
            }
        }
        return table;
    }();
    return units;
}

std::string NumberFormat::ToCurrencyString(double number) {
    if (number > -1.0 && number < 1.0) return std::string(Zero);
    if (std::isinf(number)) return std::string(kInfinity);
    if (std::isnan(number)) {
        engine::Log::Warning("Failed - ToCurrencyString(" + General(number) + ")");
        return std::string(Zero);
    }
    const double magnitude = std::fabs(number);

    // The unit follows the exponent of the mantissa rounded to the exponent form's seven digits,
    // so 999.9999999 becomes 1.000000E+003 and reads "1A" rather than "999". The magnitude is at
    // least 1, so the mantissa has digits and the exponent is never negative.
    Decimal mantissa = ToDecimal(magnitude, kDoubleDigits);
    RoundAt(mantissa, kCurrencyMantissaDecimals + 1);
    const int exponent = mantissa.scale - 1;

    // A sign, at most three whole digits (four when the rounding carries), the point, two
    // decimals; or below a thousand the whole number itself.
    std::array<char, 16> text;
    char* end = text.data();
    if (number < 0) *end++ = '-';
    if (exponent < kExponentsPerUnit) {
        end = std::to_chars(end, text.data() + text.size(), static_cast<int64_t>(magnitude)).ptr;
    } else {
        // The mantissa times 10^(e mod 3), taken to 15 significant digits, is exactly the mantissa's
        // seven digits with the point moved, so the point is moved on the digits themselves.
        mantissa.scale = 1 + exponent % kExponentsPerUnit;
        end = WriteFixed(end, mantissa, kCurrencyDecimals);
        // Whole amounts drop their decimals: "12A", never "12.00A".
        if (end[-1] == '0' && end[-2] == '0') end -= kCurrencyDecimals + 1;
    }
    // A finite double's exponent is at most 308, so the unit index stays within the table.
    const std::string& unit = CurrencyUnits()[static_cast<std::size_t>(exponent / kExponentsPerUnit)];
    std::string result;
    result.reserve(static_cast<std::size_t>(end - text.data()) + unit.size());
    result.append(text.data(), end).append(unit);
    return result;
}

std::string NumberFormat::Comma_Set(double value) {
    if (const auto special = SpecialText(value)) return std::string(*special);

    // Rounds the exact value: the fraction below 2^52 is exact in a double, and from 2^52 on every
    // double is already whole, so whole ± 1 never loses a digit.
    double whole = std::trunc(value);
    if (std::fabs(value - whole) >= 0.5) whole += value < 0 ? -1.0 : 1.0;
    if (whole == 0) return "0";

    // The largest double has 309 integer digits.
    std::array<char, 320> digits;
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), std::fabs(whole),
                                    std::chars_format::fixed, 0)
                          .ptr;
    const int count = static_cast<int>(end - digits.data());

    std::string out;
    out.reserve(static_cast<std::size_t>(count + count / kGroupSize + 1));
    if (whole < 0) out += '-';
    for (int i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % kGroupSize == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string NumberFormat::Fixed(double value, int decimals) {
    if (const auto special = SpecialText(value)) return std::string(*special);
    return FormatFixed(ToDecimal(value, kDoubleDigits), decimals);
}

std::string NumberFormat::Fixed(float value, int decimals) {
    if (const auto special = SpecialText(value)) return std::string(*special);
    return FormatFixed(ToDecimal(value, kFloatDigits), decimals);
}

std::string NumberFormat::Exponential(double value, int decimals) {
    if (const auto special = SpecialText(value)) return std::string(*special);
    return FormatExponential(ToDecimal(value, kDoubleDigits), decimals);
}

std::string NumberFormat::General(double value) {
    if (const auto special = SpecialText(value)) return std::string(*special);
    return FormatGeneral(ToDecimal(value, kDoubleDigits), kDoubleDigits);
}

std::string NumberFormat::General(float value) {
    if (const auto special = SpecialText(value)) return std::string(*special);
    return FormatGeneral(ToDecimal(value, kFloatDigits), kFloatDigits);
}

std::string NumberFormat::Integer(int64_t value) {
    std::array<char, 24> text;
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return std::string(text.data(), end);
}

std::string NumberFormat::HoursMinutes(int hours, int minutes) {
    std::string out;
    AppendPadded(out, hours, 2);
    out += ':';
    AppendPadded(out, minutes, 2);
    return out;
}

std::string NumberFormat::HoursMinutesSeconds(int hours, int minutes, int seconds) {
    std::string out = HoursMinutes(hours, minutes);
    out += ':';
    AppendPadded(out, seconds, 2);
    return out;
}

std::string NumberFormat::FormatDateTime(const LocalDateTime& value) {
    std::string out;
    out.reserve(19);
    AppendPadded(out, value.year, 4);
    out += '-';
    AppendPadded(out, value.month, 2);
    out += '-';
    AppendPadded(out, value.day, 2);
    out += ' ';
    out += HoursMinutesSeconds(value.hour, value.minute, value.second);
    return out;
}

std::optional<LocalDateTime> NumberFormat::ParseDateTime(std::string_view text) {
    constexpr std::string_view kPattern = "dddd-dd-dd dd:dd:dd";  // d: one decimal digit
    if (text.size() != kPattern.size()) return std::nullopt;
    for (std::size_t i = 0; i < kPattern.size(); ++i) {
        const bool matches = kPattern[i] == 'd' ? text[i] >= '0' && text[i] <= '9' : text[i] == kPattern[i];
        if (!matches) return std::nullopt;
    }
    const LocalDateTime value{ReadDigits(text, 0, 4),  ReadDigits(text, 5, 2),  ReadDigits(text, 8, 2),
                              ReadDigits(text, 11, 2), ReadDigits(text, 14, 2), ReadDigits(text, 17, 2)};
    const std::chrono::year_month_day date{std::chrono::year{value.year},
                                           std::chrono::month{static_cast<unsigned>(value.month)},
                                           std::chrono::day{static_cast<unsigned>(value.day)}};
    if (value.year < 1 || !date.ok() || value.hour > 23 || value.minute > 59 || value.second > 59) {
        return std::nullopt;
    }
    return value;
}

std::chrono::sys_seconds NumberFormat::ToSysSeconds(const LocalDateTime& value) {
    const std::chrono::sys_days date{std::chrono::year{value.year} /
                                     std::chrono::month{static_cast<unsigned>(value.month)} /
                                     std::chrono::day{static_cast<unsigned>(value.day)}};
    return date + std::chrono::hours{value.hour} + std::chrono::minutes{value.minute} +
           std::chrono::seconds{value.second};
}

LocalDateTime NumberFormat::FromSysSeconds(std::chrono::sys_seconds time) {
    const auto days = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date{days};
    const std::chrono::hh_mm_ss clock{time - days};
    return LocalDateTime{static_cast<int>(date.year()),
                         static_cast<int>(static_cast<unsigned>(date.month())),
                         static_cast<int>(static_cast<unsigned>(date.day())),
                         static_cast<int>(clock.hours().count()),
                         static_cast<int>(clock.minutes().count()),
                         static_cast<int>(clock.seconds().count())};
}

LocalDateTime NumberFormat::AddSeconds(const LocalDateTime& value, int64_t seconds) {
    return FromSysSeconds(ToSysSeconds(value) + std::chrono::seconds{seconds});
}

LocalDateTime NumberFormat::DatePart(const LocalDateTime& value) {
    return LocalDateTime{value.year, value.month, value.day, 0, 0, 0};
}
