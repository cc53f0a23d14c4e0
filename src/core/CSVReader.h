#pragma once
// Reads a CSV text resource of the content folder into rows keyed by the header's column
// names. A field is split on commas outside double quotes; quotes at either end of a field and
// every backslash are dropped; a field that reads as a 32-bit integer is one, else one that
// reads as a 32-bit float is one, else it stays text. Blank lines are skipped. Lines and fields
// are split in one pass over the text, so a long cell or a line of many commas costs time in
// proportion to its length and no stack.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

using CsvValue = std::variant<std::int32_t, float, std::string>;
using CsvRow = std::map<std::string, CsvValue>;

class CSVReader {
public:
    static constexpr std::string_view TRIM_CHARS = "\"";

    // The rows of the text resource `file` (content/<file>.csv), in file order; a UTF-8 byte
    // order mark in front of the text is skipped. A resource that cannot be read is a
    // ContentError naming its path.
    static std::vector<CsvRow> Read(std::string_view file);
    // The rows of CSV text.
    static std::vector<CsvRow> Parse(std::string_view text);
    // A value as text: integers and floats as they would print in general format.
    static std::string ToText(const CsvValue& value);
};
