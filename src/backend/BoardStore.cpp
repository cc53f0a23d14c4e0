#include "backend/BoardStore.h"

#include "backend/SqliteDatabase.h"

namespace backend {

BoardStore::BoardStore(SqliteDatabase& db) : db_(db) {}

void BoardStore::ReplaceAll(const std::vector<Board>& boards) {
    db_.Statement("DELETE FROM boards").Run();
    for (const Board& board : boards) {
        db_.Statement("INSERT INTO boards (board_id, column_name) VALUES (?1, ?2)")
            .Bind(1, board.id)
            .Bind(2, board.column)
            .Run();
    }
}

std::vector<Board> BoardStore::All() {
    auto& select = db_.Statement("SELECT board_id, column_name FROM boards ORDER BY board_id");
    std::vector<Board> boards;
    while (select.Step()) boards.push_back({select.Text(0), select.Text(1)});
    return boards;
}

std::optional<std::string> BoardStore::ColumnOf(const std::string& boardId) {
    auto& select = db_.Statement("SELECT column_name FROM boards WHERE board_id = ?1");
    select.Bind(1, boardId);
    if (!select.Step()) return std::nullopt;
    return select.Text(0);
}

bool BoardStore::IsRanked(const std::string& column) {
    auto& select = db_.Statement("SELECT 1 FROM boards WHERE column_name = ?1 LIMIT 1");
    select.Bind(1, column);
    return select.Step();
}

}  // namespace backend
