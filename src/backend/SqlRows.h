#pragma once
// The rows one statement answered, read into memory: a table of cells, each null, an integer,
// a text or bytes. The `Database` implementations fill it from their own result types, so the
// stores read every storage's answers alike. Asking for a row or column that is not there, or
// for a kind the cell does not hold, throws std::out_of_range rather than reading past the end.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace backend {

using SqlBlob = std::vector<unsigned char>;
// A bound parameter or a result cell.
using SqlValue = std::variant<std::monostate, int64_t, std::string, SqlBlob>;

// A text parameter, or NULL when there is none.
SqlValue SqlText(const std::optional<std::string>& text);

class SqlRows {
public:
    explicit SqlRows(int columns = 0) : columns_(columns) {}

    // Adds one row; `cells` holds exactly one value per column.
    void Append(std::vector<SqlValue> cells);

    size_t size() const { return columns_ == 0 ? 0 : cells_.size() / static_cast<size_t>(columns_); }
    bool empty() const { return size() == 0; }

    bool IsNull(size_t row, int column) const;
    int64_t Int64(size_t row, int column) const;
    std::string Text(size_t row, int column) const;
    std::optional<std::string> OptionalText(size_t row, int column) const;
    std::optional<int64_t> OptionalInt64(size_t row, int column) const;
    const SqlBlob& Blob(size_t row, int column) const;

private:
    const SqlValue& Cell(size_t row, int column) const;

    int columns_;
    std::vector<SqlValue> cells_;
};

}  // namespace backend
