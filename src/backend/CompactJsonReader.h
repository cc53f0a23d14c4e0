#pragma once
// Reads the plain JSON that nearly every request body is (objects, arrays, strings without
// \u escapes, integers of up to 18 digits, true, false and null) straight into the tree
// nlohmann's parser would build from it, in one quick pass: the same members, the same values
// and the same kinds of number (unsigned for an integer without a sign, signed with one), the
// last of two equal names winning. Whatever else a text holds (fractions and exponents, \u
// escapes, a byte-order mark, nesting past the limit, any fault) it leaves alone and answers
// nothing, so the caller parses that text with nlohmann's parser, which builds the tree or
// names the fault. It never refuses a text itself.

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace backend {

class CompactJsonReader {
public:
    // The tree of `text`, or nothing when the text is not plain JSON of at most `maxDepth`
    // nested objects and arrays.
    static std::optional<nlohmann::json> Read(std::string_view text, int maxDepth);
};

}  // namespace backend
