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

private:
    const nlohmann::json& Field(const std::string& field);

    const nlohmann::json& request_;
    std::set<std::string> read_;
};

}  // namespace backend
