#include "core/CSVReader.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/GameContent.h"
#include "core/NumberFormat.h"
#include "core/TextFile.h"

namespace {

// Spreadsheet programs save UTF-8 text with this mark in front; it is not part of the first
// column name.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Dropped at either end of a field.
constexpr char kQuote = '"';

// The lines of the text: CR LF, LF CR, a lone LF and a lone CR each end one, tried in this order.
// A final line break leaves an empty last line, and a text without one is one line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        const char pair = c == '\n' ? '\r' : '\n';
        if (i + 1 < text.size() && text[i + 1] == pair) ++i;
        start = i + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// The fields of one line, split on every comma that has an even number of double quotes after
// it on the line, that is every comma outside quoted text; empty fields included, so "a,,b," has
// four.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t quotesAfter = static_cast<std::size_t>(std::count(line.begin(), line.end(), kQuote));
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == kQuote) {
            --quotesAfter;
        } else if (line[i] == ',' && quotesAfter % 2 == 0) {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    fields.push_back(line.substr(start));
    return fields;
}

// The field without the double quotes at either end and without any backslash.
std::string CleanField(std::string_view field) {
    const std::size_t first = field.find_first_not_of(kQuote);
    if (first == std::string_view::npos) return {};
    const std::size_t last = field.find_last_not_of(kQuote);
    std::string value(field.substr(first, last - first + 1));
    std::erase(value, '\\');
    return value;
}

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimWhiteSpace(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

// An optional sign and digits, white space around them allowed, within the 32-bit range.
std::optional<std::int32_t> ParseInt32(std::string_view text) {
    text = TrimWhiteSpace(text);
    // from_chars takes a minus sign but no plus sign.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A decimal number: an optional sign, digits with thousands separators (commas after the first
// digit), an optional decimal point with digits, an optional exponent, white space around it. A
// number beyond the range of a 32-bit float does not count as one.
std::optional<float> ParseFloat(std::string_view text) {
    text = TrimWhiteSpace(text);
    std::string plain;
    plain.reserve(text.size());
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') plain.push_back('-');
        ++i;
    }
    bool digits = false;
    for (; i < text.size() && (IsDigit(text[i]) || (digits && text[i] == ',')); ++i) {
        if (text[i] == ',') continue;
        plain.push_back(text[i]);
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        plain.push_back('.');
        for (++i; i < text.size() && IsDigit(text[i]); ++i) {
            plain.push_back(text[i]);
            digits = true;
        }
    }
    if (!digits) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain.push_back(text[i++]);
        const std::size_t exponentStart = i;
        for (; i < text.size() && IsDigit(text[i]); ++i) plain.push_back(text[i]);
        if (i == exponentStart) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    float value = 0.0f;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
    return value;
}

CsvValue ToValue(std::string text) {
    if (const auto integer = ParseInt32(text)) return *integer;
    if (const auto real = ParseFloat(text)) return *real;
    return text;
}

}  // namespace

std::vector<CsvRow> CSVReader::Read(std::string_view file) {
    const std::filesystem::path path = GameContent::Directory() / (std::string(file) + ".csv");
    std::string error;
    const std::optional<std::string> text = TextFile::Read(path, error);
    if (!text) throw ContentError(error);
    std::string_view body = *text;
    if (body.starts_with(kByteOrderMark)) body.remove_prefix(kByteOrderMark.size());
    return Parse(body);
}

std::vector<CsvRow> CSVReader::Parse(std::string_view text) {
    std::vector<CsvRow> rows;
    const std::vector<std::string_view> lines = SplitLines(text);
    if (lines.size() < 2) return rows;

    std::vector<std::string> header;
    for (const std::string_view name : SplitFields(lines[0])) header.emplace_back(name);

    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string_view> fields = SplitFields(lines[i]);
        // Blank lines, the empty one after a final line break included.
        if (fields.front().empty()) continue;
        CsvRow row;
        const std::size_t count = std::min(header.size(), fields.size());
        for (std::size_t j = 0; j < count; ++j) row[header[j]] = ToValue(CleanField(fields[j]));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string CSVReader::ToText(const CsvValue& value) {
    if (const auto* integer = std::get_if<std::int32_t>(&value)) return NumberFormat::Integer(*integer);
    if (const auto* real = std::get_if<float>(&value)) return NumberFormat::General(*real);
    return std::get<std::string>(value);
}
