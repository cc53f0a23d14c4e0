/*
 * Reads one JSON request field by field and throws a `BackendRefusal` at the first thing wrong.
 * The typed readers fetch their value through `Field`, which also notes the name in `read_`;
 * `Finish` then compares the request's names with that set, so it must come after the last read.
 * The static UTF-8 helpers stand apart from this state: `IsValidUtf8` and `Utf8Prefix` step
 * through text with `NextCodePoint`, and `String` relies on the first.
 */
#include "backend/RequestReader.h"

#include "backend/BackendRefusal.h"

#include <limits>

namespace backend {

// The request is kept by reference, so it must outlive the reader and whatever `Object` or `Array`
// returned from it.
RequestReader::RequestReader(const nlohmann::json& request) : request_(request) {
    if (!request_.is_object()) throw BackendRefusal::BadRequest("the request must be a JSON object");
}

const nlohmann::json& RequestReader::Field(const std::string& field) {
    const auto found = request_.find(field);
    if (found == request_.end()) throw BackendRefusal::BadRequest("missing field '" + field + "'");
    read_.insert(field);
    return *found;
}

// Both limits are inclusive and count bytes, not characters: "é" takes two. The length is checked
// before the UTF-8 scan, so an overlong text is refused without being walked.
std::string RequestReader::String(const std::string& field, size_t minBytes, size_t maxBytes) {
    const nlohmann::json& value = Field(field);
    if (!value.is_string()) throw BackendRefusal::BadRequest("field '" + field + "' must be a string");
    const auto& text = value.get_ref<const std::string&>();
    if (text.size() > maxBytes) {
        throw BackendRefusal::BadRequest("field '" + field + "' too long (at most " + std::to_string(maxBytes) +
                                         " bytes)");
    }
    if (text.size() < minBytes) {
        throw BackendRefusal::BadRequest("field '" + field + "' too short (at least " + std::to_string(minBytes) +
                                         " bytes)");
    }
    if (!IsValidUtf8(text)) throw BackendRefusal::BadRequest("field '" + field + "' is not valid UTF-8");
    return text;
}

// Both ends are inclusive. A number the parser read as floating point is refused even when whole,
// such as 5.0.
int64_t RequestReader::Integer(const std::string& field, int64_t min, int64_t max) {
    const nlohmann::json& value = Field(field);
    const std::string range = " (" + std::to_string(min) + " to " + std::to_string(max) + ")";
    // The parser reads every non-negative number of the wire as unsigned, so both ends are
    // checked here too.
    if (value.is_number_unsigned()) {
        const uint64_t number = value.get<uint64_t>();
        // The signs are tested before the casts, as a negative bound cast to unsigned turns huge:
        // with `min` -5, a plain comparison would refuse 3.
        const bool belowMin = min > 0 && number < static_cast<uint64_t>(min);
        const bool aboveMax = max < 0 || number > static_cast<uint64_t>(max);
        if (belowMin || aboveMax) throw BackendRefusal::BadRequest("field '" + field + "' out of range" + range);
        return static_cast<int64_t>(number);
    }
    if (!value.is_number_integer()) throw BackendRefusal::BadRequest("field '" + field + "' must be an integer");
    const auto number = value.get<int64_t>();
    if (number < min || number > max) throw BackendRefusal::BadRequest("field '" + field + "' out of range" + range);
    return number;
}

// Marks the outer name alone as read; `Finish` does not look inside the nested object.
const nlohmann::json& RequestReader::Object(const std::string& field) {
    const nlohmann::json& value = Field(field);
    if (!value.is_object()) throw BackendRefusal::BadRequest("field '" + field + "' must be an object");
    return value;
}

const nlohmann::json& RequestReader::Array(const std::string& field, size_t minItems, size_t maxItems) {
    const nlohmann::json& value = Field(field);
    if (!value.is_array()) throw BackendRefusal::BadRequest("field '" + field + "' must be an array");
    if (value.size() < minItems || value.size() > maxItems) {
        throw BackendRefusal::BadRequest("field '" + field + "' must hold " + std::to_string(minItems) + " to " +
                                         std::to_string(maxItems) + " items");
    }
    return value;
}

void RequestReader::Finish() const {
    for (const auto& [name, value] : request_.items()) {
        if (!read_.contains(name)) throw BackendRefusal::BadRequest("unknown field '" + name + "'");
    }
}

// Needs `i` below `text.size()`. The lead byte gives the length and the top bits, and each further
// byte adds six: E2 82 AC starts as 2, becomes 130, then 8364 (U+20AC).
std::optional<uint32_t> RequestReader::NextCodePoint(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    size_t length = 0;
    uint32_t point = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        point = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (i + length > text.size()) return std::nullopt;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        point = (point << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and points past the last plane are not UTF-8.
    const uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // For example C0 80 decodes to 0, below the 0x80 a two-byte form must reach, and ED A0 80
    // decodes to the surrogate D800.
    if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
    i += length;
    return point;
}

bool RequestReader::IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (!NextCodePoint(text, i)) return false;
    }
    return true;
}

std::string_view RequestReader::Utf8Prefix(std::string_view text, size_t maxBytes) {
    size_t end = 0;
    for (size_t i = 0; i < text.size() && i < maxBytes;) {
        // A character that crosses the limit is dropped whole: "a€" cut to 3 bytes gives "a", as
        // the second character ends at byte 4.
        if (!NextCodePoint(text, i) || i > maxBytes) break;
        end = i;
    }
    return text.substr(0, end);
}

// Counts the bytes that do not continue a character, so the result is right for valid UTF-8 only:
// "a€" has 4 bytes and counts 2.
size_t RequestReader::CodePointCount(std::string_view utf8) {
    size_t count = 0;
    for (const char byte : utf8) {
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
    }
    return count;
}

}  // namespace backend
