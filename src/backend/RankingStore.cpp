#include "backend/RankingStore.h"

#include "backend/SqliteDatabase.h"

#include <string>

namespace backend {
namespace {

// The entries a board lists: the column's, of accounts with a nickname that are not blocked. The
// page and the own rank share it, so a place counted in one is shown in the other.
constexpr const char* kListed =
    "FROM ranking_entries r JOIN accounts a ON a.id = r.account_id "
    "WHERE r.column_name = ?1 AND a.nickname IS NOT NULL AND a.blocked = 0 ";

}  // namespace

RankingStore::RankingStore(SqliteDatabase& db) : db_(db) {}

void RankingStore::Record(const std::string& column, int64_t accountId, int64_t score, int64_t now) {
    // The SET expressions read the row as it was, so reached_at changes only with the score.
    db_.Statement(
           "INSERT INTO ranking_entries (column_name, account_id, score, reached_at) VALUES (?1, ?2, ?3, ?4) "
           "ON CONFLICT (column_name, account_id) DO UPDATE SET "
           "reached_at = CASE WHEN score = excluded.score THEN reached_at ELSE excluded.reached_at END, "
           "score = excluded.score")
        .Bind(1, column)
        .Bind(2, accountId)
        .Bind(3, score)
        .Bind(4, now)
        .Run();
}

std::vector<RankingRow> RankingStore::Page(const std::string& column, int64_t limit, int64_t offset) {
    auto& select = db_.Statement(std::string("SELECT a.nickname, r.score ") + kListed +
                                 "ORDER BY r.score DESC, r.reached_at, r.account_id LIMIT ?2 OFFSET ?3");
    select.Bind(1, column).Bind(2, limit).Bind(3, offset);
    std::vector<RankingRow> rows;
    while (select.Step()) {
        rows.push_back({select.Text(0), offset + static_cast<int64_t>(rows.size()) + 1, select.Int64(1)});
    }
    return rows;
}

std::optional<RankingRow> RankingStore::OwnRank(const std::string& column, int64_t accountId) {
    auto& own = db_.Statement(std::string("SELECT a.nickname, r.score, r.reached_at ") + kListed +
                              "AND r.account_id = ?2");
    own.Bind(1, column).Bind(2, accountId);
    if (!own.Step()) return std::nullopt;
    RankingRow row{own.Text(0), 0, own.Int64(1)};
    const int64_t reachedAt = own.Int64(2);
    auto& ahead = db_.Statement(
        std::string("SELECT COUNT(*) ") + kListed +
        "AND (r.score > ?2 OR (r.score = ?2 AND (r.reached_at < ?3 OR (r.reached_at = ?3 AND r.account_id < ?4))))");
    ahead.Bind(1, column).Bind(2, row.score).Bind(3, reachedAt).Bind(4, accountId);
    ahead.Step();
    row.rank = ahead.Int64(0) + 1;
    return row;
}

}  // namespace backend
