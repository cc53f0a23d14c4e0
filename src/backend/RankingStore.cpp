#include "backend/RankingStore.h"

#include "backend/Database.h"

#include <string>

namespace backend {
namespace {

// The entries a board lists: the column's, of accounts with a nickname that are not blocked. The
// page and the own rank share it, so a place counted in one is shown in the other.
constexpr const char* kListed =
    "FROM ranking_entries r JOIN accounts a ON a.id = r.account_id "
    "WHERE r.column_name = ?1 AND a.nickname IS NOT NULL AND a.blocked = 0 ";

}  // namespace

RankingStore::RankingStore(Database& db) : db_(db) {}

void RankingStore::Record(int64_t accountId, const std::vector<std::pair<std::string, int64_t>>& scores,
                          int64_t now) {
    if (scores.empty()) return;
    // One row of values per column: the account ?1 and the time ?2 are shared, each column and
    // score bound after them. The SET expressions read the entry as it was, so reached_at
    // changes only with the score.
    std::string sql = "INSERT INTO ranking_entries (column_name, account_id, score, reached_at) VALUES ";
    std::vector<SqlValue> parameters = {accountId, now};
    for (const auto& [column, score] : scores) {
        if (parameters.size() > 2) sql += ", ";
        sql += "(?" + std::to_string(parameters.size() + 1) + ", ?1, ?" + std::to_string(parameters.size() + 2) +
               ", ?2)";
        parameters.emplace_back(column);
        parameters.emplace_back(score);
    }
    sql +=
        " ON CONFLICT (column_name, account_id) DO UPDATE SET "
        "reached_at = CASE WHEN ranking_entries.score = excluded.score THEN ranking_entries.reached_at "
        "ELSE excluded.reached_at END, "
        "score = excluded.score";
    db_.ExecuteDeferred(sql, parameters);
}

std::vector<RankingRow> RankingStore::Page(const std::string& column, int64_t limit, int64_t offset) {
    const SqlRows found = db_.Query(std::string("SELECT a.nickname, r.score ") + kListed +
                                        "ORDER BY r.score DESC, r.reached_at, r.account_id LIMIT ?2 OFFSET ?3",
                                    {column, limit, offset});
    std::vector<RankingRow> rows;
    for (size_t row = 0; row < found.size(); ++row) {
        rows.push_back({found.Text(row, 0), offset + static_cast<int64_t>(row) + 1, found.Int64(row, 1)});
    }
    return rows;
}

std::optional<RankingRow> RankingStore::OwnRank(const std::string& column, int64_t accountId) {
    const SqlRows own = db_.Query(std::string("SELECT a.nickname, r.score, r.reached_at ") + kListed +
                                      "AND r.account_id = ?2",
                                  {column, accountId});
    if (own.empty()) return std::nullopt;
    RankingRow row{own.Text(0, 0), 0, own.Int64(0, 1)};
    const int64_t reachedAt = own.Int64(0, 2);
    // Two ranges of the board's index: the higher scores, and the earlier entries of this score.
    const SqlRows ahead = db_.Query(
        std::string("SELECT (SELECT COUNT(*) ") + kListed + "AND r.score > ?2) + (SELECT COUNT(*) " + kListed +
            "AND r.score = ?2 AND (r.reached_at < ?3 OR (r.reached_at = ?3 AND r.account_id < ?4)))",
        {column, row.score, reachedAt, accountId});
    row.rank = ahead.Int64(0, 0) + 1;
    return row;
}

}  // namespace backend
