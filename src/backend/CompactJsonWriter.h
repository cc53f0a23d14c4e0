#pragma once
// Writes a JSON tree out as compact text, the very bytes of nlohmann's `dump()` (names in their
// order, no blanks), quickly for what the service's requests mostly hold: integers, and strings
// of printable ASCII, which are copied as they stand. Anything else (floating-point numbers,
// strings with escapes or beyond ASCII) is written by nlohmann's own serializer, so the text
// never differs. Nodes whose text the caller has already written are taken as given. It
// writes; it checks nothing that `dump()` would not.

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace backend {

class CompactJsonWriter {
public:
    // A node of a tree whose text is already written out.
    using Written = std::pair<const nlohmann::json*, const std::string*>;

    // Appends the text of `node` to `out`, taking the nodes in `written` as their given text.
    static void Append(const nlohmann::json& node, std::string& out, const std::vector<Written>& written = {});
    // The text of `node`, equal to `node.dump()`.
    static std::string Text(const nlohmann::json& node);
};

}  // namespace backend
