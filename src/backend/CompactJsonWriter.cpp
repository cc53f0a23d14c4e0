/*
 * Walks the tree recursively and appends to one shared string, so nested nodes need no strings of
 * their own. Each node is first looked up among the texts already written, then handled by its
 * type. The shortcuts for strings and integers must give exactly what dump() gives, and whatever
 * they do not cover is passed to dump() itself.
 */
#include "backend/CompactJsonWriter.h"

#include <charconv>
#include <cstdint>

namespace backend {
namespace {

// The longest are -9223372036854775808 and 18446744073709551615, 20 characters each, so to_chars
// has room for any value and its error code needs no check.
constexpr size_t kIntegerChars = 24;  // characters of the longest 64-bit integer, sign included

// Whether `text` is written out as it stands between its quotes: printable ASCII without a
// quote or a backslash.
bool IsPlainText(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The cast keeps bytes from 0x80 up from turning negative where char is signed.
        if (byte < 0x20 || byte >= 0x80 || c == '"' || c == '\\') return false;
    }
    return true;
}

void AppendString(const std::string& text, std::string& out) {
    if (IsPlainText(text)) {
        out += '"';
        out += text;
        out += '"';
    } else {
        out += nlohmann::json(text).dump();
    }
}

template <typename Integer>
void AppendInteger(Integer value, std::string& out) {
    char digits[kIntegerChars];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    // to_chars writes no terminating zero, so the end it returns marks the length.
    out.append(digits, end);
}

}  // namespace

void CompactJsonWriter::Append(const nlohmann::json& node, std::string& out, const std::vector<Written>& written) {
    for (const auto& [known, text] : written) {
        // Matched by address, not by value: an equal node elsewhere, or a copy of the tree, is
        // written out normally. The list is searched at every node, so it should stay short.
        if (known == &node) {
            out += *text;
            return;
        }
    }
    switch (node.type()) {
        case nlohmann::json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [name, value] : node.get_ref<const nlohmann::json::object_t&>()) {
                if (!first) out += ',';
                first = false;
                AppendString(name, out);
                out += ':';
                Append(value, out, written);
            }
            out += '}';
            break;
        }
        case nlohmann::json::value_t::array: {
            out += '[';
            bool first = true;
            for (const nlohmann::json& element : node.get_ref<const nlohmann::json::array_t&>()) {
                if (!first) out += ',';
                first = false;
                Append(element, out, written);
            }
            out += ']';
            break;
        }
        case nlohmann::json::value_t::string: AppendString(node.get_ref<const std::string&>(), out); break;
        case nlohmann::json::value_t::number_integer: AppendInteger(node.get<int64_t>(), out); break;
        case nlohmann::json::value_t::number_unsigned: AppendInteger(node.get<uint64_t>(), out); break;
        // Takes floating-point numbers, true, false and null, among others.
        default: out += node.dump(); break;
    }
}

std::string CompactJsonWriter::Text(const nlohmann::json& node) {
    std::string out;
    Append(node, out);
    return out;
}

}  // namespace backend
