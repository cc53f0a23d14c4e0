#pragma once
// The values of a row in the table "character": what a client may write and how they read back.
// A column holds text or a number: text (the game's strings and its doubles, which it sends as
// their own text) reads back as {"S": text}; an integer, or a finite floating-point number,
// reads back as {"N": the number written as text}, so 64-bit integers survive clients whose JSON
// numbers are doubles. Column names are short identifiers; the names the service adds to every
// row read back ("inDate", "client_date", "updatedAt", "nickname") cannot be written.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace backend {

class RowValueCodec {
public:
    static constexpr size_t kMaxColumns = 128;         // columns in one row
    static constexpr size_t kMaxColumnNameBytes = 64;  // bytes of a column name
    static constexpr size_t kMaxTextBytes = 4096;      // bytes of one text value
    static constexpr size_t kMaxRowBytes = 64 * 1024;  // bytes of a whole row's values as JSON

    // Checks the "values" object of a write and returns it, as it is stored: every integer it
    // holds is within the signed 64-bit range and writes out as that number. Refuses with 400 on
    // a bad name, a reserved name, a wrong type or an oversized value.
    static const nlohmann::json& ReadValues(const nlohmann::json& values);
    // The read-back form of one stored value: {"S": text} or {"N": number text}.
    static nlohmann::json Tagged(const nlohmann::json& stored);
    // Letters, digits and '_', starting with a letter, at most kMaxColumnNameBytes.
    static bool IsValidColumnName(std::string_view name);
    static bool IsReservedColumn(std::string_view name);
};

}  // namespace backend
