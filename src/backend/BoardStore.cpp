#include "backend/BoardStore.h"

#include "backend/SqliteDatabase.h"

namespace backend {

BoardStore::BoardStore(SqliteDatabase& db) : db_(db) {}

void BoardStore::ReplaceAll(const std::vector<Board>& boards) {
    db_.Statement("DELETE FROM boards").Run();
    for (const Board& board : boards) {
        db_.Statement("INSERT INTO boards (board_id, column_name, min_score, max_score) VALUES (?1, ?2, ?3, ?4)")
            .Bind(1, board.id)
            .Bind(2, board.column)
            .Bind(3, board.minScore)
            .Bind(4, board.maxScore)
            .Run();
    }
}

std::vector<Board> BoardStore::All() {
    auto& select = db_.Statement("SELECT board_id, column_name, min_score, max_score FROM boards ORDER BY board_id");
    std::vector<Board> boards;
    while (select.Step()) boards.push_back({select.Text(0), select.Text(1), select.Int64(2), select.Int64(3)});
    return boards;
}

std::optional<std::string> BoardStore::ColumnOf(const std::string& boardId) {
    auto& select = db_.Statement("SELECT column_name FROM boards WHERE board_id = ?1");
    select.Bind(1, boardId);
    if (!select.Step()) return std::nullopt;
    return select.Text(0);
}

}  // namespace backend
