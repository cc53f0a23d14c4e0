/*
 * Keeps a result as one flat vector, row after row, and reads it back by position. Every typed
 * getter reaches its cell through Cell, which checks the bounds, then checks the kind itself. No
 * getter converts between kinds, so an integer cell asked for as text throws.
 */
#include "backend/SqlRows.h"

#include <stdexcept>

namespace backend {

SqlValue SqlText(const std::optional<std::string>& text) {
    if (!text) return std::monostate{};
    return *text;
}

void SqlRows::Append(std::vector<SqlValue> cells) {
    // Checked before anything is stored, so a refused row leaves the table as it was.
    if (static_cast<int>(cells.size()) != columns_) throw std::out_of_range("a row of the wrong width");
    for (SqlValue& cell : cells) cells_.push_back(std::move(cell));
}

const SqlValue& SqlRows::Cell(size_t row, int column) const {
    if (row >= size() || column < 0 || column >= columns_) throw std::out_of_range("no such result cell");
    // With 3 columns, row 2 column 1 is cells_[2 * 3 + 1], the eighth cell.
    return cells_[row * static_cast<size_t>(columns_) + static_cast<size_t>(column)];
}

bool SqlRows::IsNull(size_t row, int column) const {
    return std::holds_alternative<std::monostate>(Cell(row, column));
}

int64_t SqlRows::Int64(size_t row, int column) const {
    const auto* value = std::get_if<int64_t>(&Cell(row, column));
    if (value == nullptr) throw std::out_of_range("the result cell is not an integer");
    return *value;
}

std::string SqlRows::Text(size_t row, int column) const {
    const SqlValue& cell = Cell(row, column);
    // Null reads as an empty text here, while Int64 and Blob throw on it; OptionalText keeps the
    // two apart.
    if (std::holds_alternative<std::monostate>(cell)) return {};
    const auto* value = std::get_if<std::string>(&cell);
    if (value == nullptr) throw std::out_of_range("the result cell is not a text");
    return *value;
}

std::optional<std::string> SqlRows::OptionalText(size_t row, int column) const {
    if (IsNull(row, column)) return std::nullopt;
    return Text(row, column);
}

std::optional<int64_t> SqlRows::OptionalInt64(size_t row, int column) const {
    if (IsNull(row, column)) return std::nullopt;
    return Int64(row, column);
}

// The reference points into cells_, so a later Append may invalidate it.
const SqlBlob& SqlRows::Blob(size_t row, int column) const {
    const auto* value = std::get_if<SqlBlob>(&Cell(row, column));
    if (value == nullptr) throw std::out_of_range("the result cell is not bytes");
    return *value;
}

}  // namespace backend
