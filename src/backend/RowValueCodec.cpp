/*
 * Checks the values a client wants to write and builds the tagged form in which they are read
 * back. `ReadValues` goes through the columns, testing the name first and then the value by its
 * JSON type, and throws at the first fault. `Tagged` relies on those checks: it treats whatever is
 * neither a string nor a float as an integer that fits 64 signed bits.
 */
#include "backend/RowValueCodec.h"

#include "backend/BackendRefusal.h"
#include "text/Utf8.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace backend {
namespace {

constexpr std::array<std::string_view, 4> kReservedColumns = {"inDate", "client_date", "updatedAt", "nickname"};

// Compares plain ranges instead of asking the locale, so a byte of a multi-byte character never
// counts as a letter.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// `to_chars` writes the shortest text that reads back as the same double, at most 24 characters,
// so 32 are enough: 0.1 gives "0.1" and 1.0 gives "1". It adds no terminator, hence the end taken
// from `result.ptr`.
std::string DoubleText(double value) {
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

}  // namespace

bool RowValueCodec::IsValidColumnName(std::string_view name) {
    if (name.empty() || name.size() > kMaxColumnNameBytes || !IsAsciiLetter(name.front())) return false;
    for (const char c : name) {
        if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
    }
    return true;
}

bool RowValueCodec::IsReservedColumn(std::string_view name) {
    for (const std::string_view reserved : kReservedColumns) {
        if (name == reserved) return true;
    }
    return false;
}

// Returns the very object it was given, so the result lives no longer than `values`. An empty
// object passes.
const nlohmann::json& RowValueCodec::ReadValues(const nlohmann::json& values) {
    if (!values.is_object()) throw BackendRefusal::BadRequest("field 'values' must be an object");
    if (values.size() > kMaxColumns) {
        throw BackendRefusal::BadRequest("too many columns (at most " + std::to_string(kMaxColumns) + ")");
    }
    for (const auto& [name, value] : values.items()) {
        if (!IsValidColumnName(name)) {
            // The name goes back cut to its allowed length, at a character boundary, so the
            // answer stays valid UTF-8 whatever was sent.
            throw BackendRefusal::BadRequest("bad column name '" +
                                             std::string(text::Utf8::Prefix(name, kMaxColumnNameBytes)) + "'");
        }
        // From here on the name is known to be short ASCII, so the messages can quote it whole.
        if (IsReservedColumn(name)) throw BackendRefusal::BadRequest("column '" + name + "' is kept by the service");
        if (value.is_string()) {
            const auto& text = value.get_ref<const std::string&>();
            if (text.size() > kMaxTextBytes) {
                throw BackendRefusal::BadRequest("column '" + name + "' too long (at most " +
                                                 std::to_string(kMaxTextBytes) + " bytes)");
            }
            if (!text::Utf8::IsValid(text)) {
                throw BackendRefusal::BadRequest("column '" + name + "' is not valid UTF-8");
            }
        } else if (value.is_number_float()) {
            if (!std::isfinite(value.get<double>())) {
                throw BackendRefusal::BadRequest("column '" + name + "' must be a finite number");
            }
        } else if (value.is_number_unsigned()) {
            // The unsigned case comes before the general integer test, which is true for unsigned
            // numbers too. 9223372036854775807 passes and 9223372036854775808 is refused, since
            // `Tagged` reads it as signed.
            if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
                throw BackendRefusal::BadRequest("column '" + name + "' out of the 64-bit integer range");
            }
        } else if (!value.is_number_integer()) {
            throw BackendRefusal::BadRequest("column '" + name + "' must be a string or a number");
        }
    }
    return values;
}

nlohmann::json RowValueCodec::Tagged(const nlohmann::json& stored) {
    if (stored.is_string()) return {{"S", stored.get<std::string>()}};
    if (stored.is_number_float()) return {{"N", DoubleText(stored.get<double>())}};
    return {{"N", std::to_string(stored.get<int64_t>())}};
}

}  // namespace backend
