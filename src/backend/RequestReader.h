#pragma once
// Reads the fields of one JSON request object with their type and size checked: a wrong type, a
// missing field, an integer out of its range, a string that is too long or not UTF-8, or a
// field the operation does not know all refuse the request with 400 and a detail naming the
// field. An operation reads every field it needs first and touches storage only afterwards, so
// a refused request stores nothing.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace backend {

class RequestReader {
public:
    explicit RequestReader(const nlohmann::json& request);

    std::string String(const std::string& field, size_t minBytes, size_t maxBytes);
    int64_t Integer(const std::string& field, int64_t min, int64_t max);
    const nlohmann::json& Object(const std::string& field);
    // An array of `minItems` to `maxItems` items, each left for the caller to read.
    const nlohmann::json& Array(const std::string& field, size_t minItems, size_t maxItems);
    // Refuses the request when it holds a field that was not read.
    void Finish() const;

    // The code point that starts at byte `i`, stepping `i` past it; nothing (and `i` unmoved)
    // when the bytes there are not UTF-8.
    static std::optional<uint32_t> NextCodePoint(std::string_view text, size_t& i);
    static bool IsValidUtf8(std::string_view text);
    static size_t CodePointCount(std::string_view utf8);
    // The longest start of `text` of at most `maxBytes` bytes made of whole UTF-8 characters;
    // it also stops before the first byte that is not UTF-8, so the cut can go into an answer.
    static std::string_view Utf8Prefix(std::string_view text, size_t maxBytes);

private:
    const nlohmann::json& Field(const std::string& field);

    const nlohmann::json& request_;
    std::set<std::string> read_;
};

}  // namespace backend
