#include "backend/RowText.h"

namespace backend {
namespace {

// The end of the string whose opening quote is at `start`, past its closing quote; npos when
// it does not close.
size_t StringEnd(std::string_view text, size_t start) {
    for (size_t i = start + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// Whether `c` may not stand inside a number or literal: a blank or a character of structure.
bool EndsAtom(char c) {
    switch (c) {
        case ' ': case '\t': case '\n': case '\r': case '[': case ']': case '{': case '}': case '"': case ':':
            return true;
        default:
            return false;
    }
}

// The end of the value that starts at `start`: a string, a nested object or array, or a number
// or literal running to the next ',' or '}'; npos when it does not end inside `text`.
size_t ValueEnd(std::string_view text, size_t start) {
    if (start >= text.size()) return std::string_view::npos;
    const char first = text[start];
    if (first == '"') return StringEnd(text, start);
    if (first == '{' || first == '[') {
        std::string closers;  // the brackets still open, as the characters that close them
        for (size_t i = start; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"') {
                const size_t end = StringEnd(text, i);
                if (end == std::string_view::npos) return end;
                i = end - 1;
            } else if (c == '{' || c == '[') {
                closers += c == '{' ? '}' : ']';
            } else if (c == '}' || c == ']') {
                if (c != closers.back()) return std::string_view::npos;
                closers.pop_back();
                if (closers.empty()) return i + 1;
            }
        }
        return std::string_view::npos;
    }
    size_t i = start;
    while (i < text.size() && text[i] != ',' && text[i] != '}') {
        // A number or literal holds no blank and no structure of its own.
        if (EndsAtom(text[i])) return std::string_view::npos;
        ++i;
    }
    return i == start || i == text.size() ? std::string_view::npos : i;
}

}  // namespace

std::optional<std::vector<RowText::Column>> RowText::Split(std::string_view object) {
    std::vector<Column> columns;
    if (object.size() < 2 || object.front() != '{' || object.back() != '}') return std::nullopt;
    if (object.size() == 2) return columns;
    size_t at = 1;
    while (true) {
        if (object[at] != '"') return std::nullopt;
        const size_t nameEnd = StringEnd(object, at);
        if (nameEnd == std::string_view::npos || nameEnd >= object.size() || object[nameEnd] != ':') {
            return std::nullopt;
        }
        const std::string_view name = object.substr(at + 1, nameEnd - at - 2);
        // An escaped name would not compare as the name it stands for.
        if (name.find('\\') != std::string_view::npos) return std::nullopt;
        if (!columns.empty() && !(columns.back().first < name)) return std::nullopt;
        const size_t valueEnd = ValueEnd(object, nameEnd + 1);
        if (valueEnd == std::string_view::npos || valueEnd >= object.size()) return std::nullopt;
        columns.emplace_back(name, object.substr(nameEnd + 1, valueEnd - nameEnd - 1));
        if (object[valueEnd] == '}') return valueEnd + 1 == object.size() ? std::optional(std::move(columns)) : std::nullopt;
        if (object[valueEnd] != ',') return std::nullopt;
        at = valueEnd + 1;
        if (at >= object.size()) return std::nullopt;
    }
}

std::optional<std::string> RowText::Merge(std::string_view stored, std::string_view values, size_t& columns) {
    const auto old = Split(stored);
    const auto fresh = Split(values);
    if (!old || !fresh) return std::nullopt;
    std::string merged;
    merged.reserve(stored.size() + values.size());
    merged += '{';
    columns = 0;
    const auto put = [&](const Column& column) {
        if (columns++ > 0) merged += ',';
        merged += '"';
        merged += column.first;
        merged += "\":";
        merged += column.second;
    };
    size_t o = 0;
    size_t f = 0;
    while (o < old->size() || f < fresh->size()) {
        if (f == fresh->size() || (o < old->size() && (*old)[o].first < (*fresh)[f].first)) {
            put((*old)[o++]);
        } else {
            if (o < old->size() && (*old)[o].first == (*fresh)[f].first) ++o;
            put((*fresh)[f++]);
        }
    }
    merged += '}';
    return merged;
}

}  // namespace backend
