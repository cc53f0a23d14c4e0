#include "backend/BoardStore.h"

#include "backend/Database.h"

namespace backend {

BoardStore::BoardStore(Database& db) : db_(db) {}

void BoardStore::ReplaceAll(const std::vector<Board>& boards) {
    db_.Execute("DELETE FROM boards");
    for (const Board& board : boards) {
        // An upsert, so instances writing the same boards as they start together meet as a
        // lost race (retried) on PostgreSQL rather than as a clash of keys.
        db_.Execute("INSERT INTO boards (board_id, column_name, min_score, max_score) VALUES (?1, ?2, ?3, ?4) "
                    "ON CONFLICT (board_id) DO UPDATE SET column_name = excluded.column_name, "
                    "min_score = excluded.min_score, max_score = excluded.max_score",
                    {board.id, board.column, board.minScore, board.maxScore});
    }
}

std::vector<Board> BoardStore::All() {
    const SqlRows rows = db_.Query("SELECT board_id, column_name, min_score, max_score FROM boards ORDER BY board_id");
    std::vector<Board> boards;
    for (size_t row = 0; row < rows.size(); ++row) {
        boards.push_back({rows.Text(row, 0), rows.Text(row, 1), rows.Int64(row, 2), rows.Int64(row, 3)});
    }
    return boards;
}

std::optional<std::string> BoardStore::ColumnOf(const std::string& boardId) {
    const SqlRows rows = db_.Query("SELECT column_name FROM boards WHERE board_id = ?1", {boardId});
    if (rows.empty()) return std::nullopt;
    return rows.Text(0, 0);
}

}  // namespace backend
