// Reads arbitrary text as the stored date-time text and arbitrary bits as a number to format:
// a date that parses must format back to text that parses to the same date, and every format of
// every double (NaN, infinities and extremes included) must give text without a crash.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "core/NumberFormat.h"

namespace {

// the decimals asked of the fixed and exponent forms, as the game's labels use them
constexpr int kMaxDecimals = 15;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const std::optional<LocalDateTime> date = NumberFormat::ParseDateTime(text)) {
        const std::optional<LocalDateTime> again = NumberFormat::ParseDateTime(NumberFormat::FormatDateTime(*date));
        if (!again || NumberFormat::FormatDateTime(*again) != NumberFormat::FormatDateTime(*date)) __builtin_trap();
    }
    if (size >= sizeof(double) + 1) {
        double value = 0.0;
        std::memcpy(&value, data, sizeof value);
        const int decimals = data[sizeof value] % (kMaxDecimals + 1);
        NumberFormat::ToCurrencyString(value);
        NumberFormat::Comma_Set(value);
        NumberFormat::Fixed(value, decimals);
        NumberFormat::Fixed(static_cast<float>(value), decimals);
        NumberFormat::Exponential(value, decimals);
        NumberFormat::General(value);
        NumberFormat::General(static_cast<float>(value));
    }
    return 0;
}
