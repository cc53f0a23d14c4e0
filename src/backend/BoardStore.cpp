#include "backend/BoardStore.h"

#include "backend/Database.h"

namespace backend {

BoardStore::BoardStore(Database& db) : db_(db) {}

void BoardStore::ReplaceAll(const std::vector<Board>& boards) {
    db_.Execute("DELETE FROM boards");
    for (const Board& board : boards) {
        db_.Execute("INSERT INTO boards (board_id, column_name) VALUES (?1, ?2)", {board.id, board.column});
    }
}

std::vector<Board> BoardStore::All() {
    const SqlRows rows = db_.Query("SELECT board_id, column_name FROM boards ORDER BY board_id");
    std::vector<Board> boards;
    for (size_t row = 0; row < rows.size(); ++row) boards.push_back({rows.Text(row, 0), rows.Text(row, 1)});
    return boards;
}

std::optional<std::string> BoardStore::ColumnOf(const std::string& boardId) {
    const SqlRows rows = db_.Query("SELECT column_name FROM boards WHERE board_id = ?1", {boardId});
    if (rows.empty()) return std::nullopt;
    return rows.Text(0, 0);
}

bool BoardStore::IsRanked(const std::string& column) {
    return !db_.Query("SELECT 1 FROM boards WHERE column_name = ?1 LIMIT 1", {column}).empty();
}

}  // namespace backend
