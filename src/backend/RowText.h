#pragma once
// The stored text of a row's columns, a JSON object as nlohmann-json writes it (no blanks, the
// names in byte order, each once), worked on as text: a save merges its values into the stored
// row by walking both objects' columns side by side and copying each value's text, instead of
// building a JSON tree of the stored row, merging it and writing it out again (which cost most
// of a save's time inside the shared commit). It checks the form of the text only: a text in any
// other form is not merged here, and the caller takes the slower way through a tree. It knows
// nothing of column names, value types or row limits.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace backend {

class RowText {
public:
    // One column: its name as written between the quotes, and its value's text.
    using Column = std::pair<std::string_view, std::string_view>;

    // The columns of `object` in order, pointing into it; nothing when it is not in the form
    // above.
    static std::optional<std::vector<Column>> Split(std::string_view object);
    // `stored` with the columns of `values` (both in the form above) put in: a value replaces
    // the stored one of its name, and new names join in order. Nothing when either text is not
    // in that form. `columns` receives the merged row's count of columns.
    static std::optional<std::string> Merge(std::string_view stored, std::string_view values, size_t& columns);
};

}  // namespace backend
