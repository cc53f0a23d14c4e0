#include "backend/RankingStore.h"

#include "backend/Database.h"
#include "backend/RankingBuckets.h"

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <tuple>

namespace backend {
namespace {

// The entries a board lists: the column's, of accounts with a nickname that are not blocked. The
// page, the own rank and the counts share it, so a place counted in one is shown in the other.
constexpr const char* kListedCondition = "a.nickname IS NOT NULL AND a.blocked = 0";
const std::string kListed = std::string("FROM ranking_entries r JOIN accounts a ON a.id = r.account_id "
                                         "WHERE r.column_name = ?1 AND ") +
                             kListedCondition + " ";

constexpr size_t kValuesPerCountRow = 5;  // column, level, bucket, change, entries
// Count rows written by one statement when the counts are built afresh or folded.
constexpr size_t kRowsPerRebuildStatement = 500;

// The change number of the counts folded together; every write's own changes carry another.
constexpr int64_t kFolded = 0;
// Pending count rows one store writes before it folds them all into the folded rows.
constexpr int64_t kRowsPerFold = 128;
// PostgreSQL's advisory lock that one fold of a counts table at a time holds: "OPBK" and the
// hash of the table's schema, since one database may hold the schemas of several services, whose
// folds never touch each other's rows. (Two 32-bit keys never meet the migrations' 64-bit one.)
constexpr int64_t kFoldLock = 0x4F50424B;

// Changes to ranking_counts gathered over a write, merged per row so one statement touches each
// row once and a score that stays in its bucket writes nothing.
class CountChanges {
public:
    // The score's bucket and each group above it on every level.
    void Add(const std::string& column, int64_t score, int64_t change, int64_t entries) {
        const int64_t bucket = RankingBuckets::BucketOf(score);
        for (int level = 0; level <= RankingBuckets::kTopLevel; ++level) {
            AddToGroup(column, level, RankingBuckets::GroupOf(bucket, level), change, entries);
        }
    }
    void AddToGroup(const std::string& column, int64_t level, int64_t group, int64_t change, int64_t entries) {
        changes_[{column, level, group, change}] += entries;
        if (change == kFolded) pendingOnly_ = false;
    }

    // Adds the changes to the stored counts, `chunk` rows per statement; answers the rows
    // written. A write's pending rows are new rows under its own change number, so they go in
    // as plain inserts: an upsert would first look for each row and log its confirmation too.
    // (A number drawn twice among the rows pending, well under one chance in 2^50 per save,
    // fails that save as a whole, rolled back and answered as an error; its retry draws anew.)
    int64_t Write(Database& db, size_t chunk) const {
        std::string sql;
        std::vector<SqlValue> parameters;
        int64_t written = 0;
        const auto flush = [&] {
            if (parameters.empty()) return;
            db.ExecuteDeferred(
                "INSERT INTO ranking_counts (column_name, level, bucket, change_id, entries) VALUES " + sql +
                    (pendingOnly_ ? ""
                                  : " ON CONFLICT (column_name, level, bucket, change_id) DO UPDATE SET "
                                    "entries = ranking_counts.entries + excluded.entries"),
                parameters);
            sql.clear();
            parameters.clear();
        };
        for (const auto& [row, entries] : changes_) {
            if (entries == 0) continue;
            const auto& [column, level, bucket, change] = row;
            sql += parameters.empty() ? "(" : ", (";
            for (size_t value = 1; value <= kValuesPerCountRow; ++value) {
                if (value > 1) sql += ", ";
                sql += '?';
                sql += std::to_string(parameters.size() + value);
            }
            sql += ')';
            parameters.insert(parameters.end(), {column, level, bucket, change, entries});
            ++written;
            if (parameters.size() / kValuesPerCountRow >= chunk) flush();
        }
        flush();
        return written;
    }

private:
    std::map<std::tuple<std::string, int64_t, int64_t, int64_t>, int64_t> changes_;
    bool pendingOnly_ = true;  // no change adds to a folded row
};

// One writer's changes touch a handful of rows, so they go in one statement.
constexpr size_t kRowsPerWrite = 64;

// The account's listing and its entries in these columns: the first read of `Record`.
std::pair<std::string, std::vector<SqlValue>> OldScoresQuery(int64_t accountId, const std::vector<std::string>& columns) {
    std::string names;
    std::vector<SqlValue> values = {accountId};
    for (const std::string& column : columns) {
        if (values.size() > 1) names += ", ";
        names += '?';
        names += std::to_string(values.size() + 1);
        values.emplace_back(column);
    }
    return {std::string("SELECT CASE WHEN ") + kListedCondition +
                " THEN 1 ELSE 0 END, r.column_name, r.score FROM accounts a "
                "LEFT JOIN ranking_entries r ON r.account_id = a.id AND r.column_name IN (" +
                names + ") WHERE a.id = ?1",
            std::move(values)};
}

}  // namespace

RankingStore::RankingStore(Database& db) : db_(db), changeNumbers_(std::random_device{}()) {}

int64_t RankingStore::NextChange() {
    // Positive and never kFolded. Two writes drawing the same number would only add their
    // changes into one row, which sums the same.
    return static_cast<int64_t>(changeNumbers_() >> 1) | 1;
}

void RankingStore::PrefetchRecord(int64_t accountId, const std::vector<std::string>& columns) {
    if (columns.empty()) return;
    const auto [sql, values] = OldScoresQuery(accountId, columns);
    db_.Prefetch(sql, values);
}

void RankingStore::Record(int64_t accountId, const std::vector<std::pair<std::string, int64_t>>& scores,
                          int64_t now) {
    if (scores.empty()) return;
    // The scores being replaced and whether the account is listed, read before the write so the
    // counts move each entry from its old bucket to its new one.
    std::vector<std::string> columns;
    for (const auto& score : scores) columns.push_back(score.first);
    const auto [oldSql, oldValues] = OldScoresQuery(accountId, columns);
    const SqlRows old = db_.Query(oldSql, oldValues);
    const bool listed = !old.empty() && old.Int64(0, 0) != 0;
    std::map<std::string, int64_t> oldScores;
    for (size_t row = 0; row < old.size(); ++row) {
        if (!old.IsNull(row, 1)) oldScores.emplace(old.Text(row, 1), old.Int64(row, 2));
    }

    // A score that stays as it is keeps its entry (and its time reached) untouched, so it is not
    // written at all: most saves change one board at most.
    std::vector<std::pair<std::string, int64_t>> changed;
    for (const auto& score : scores) {
        const auto found = oldScores.find(score.first);
        if (found == oldScores.end() || found->second != score.second) changed.push_back(score);
    }
    if (changed.empty()) return;

    // A new entry is one that a concurrent change of the account's listing cannot see, so the
    // write touches the account's row too: on PostgreSQL the two then meet as a lost race and
    // one runs again, instead of both counting from a snapshot without the other. The account
    // goes first, then the entries, then the counts, the order a listing change takes, so the
    // two wait on each other without a deadlock.
    const bool fresh = std::any_of(changed.begin(), changed.end(),
                                   [&](const auto& score) { return !oldScores.contains(score.first); });
    if (fresh) db_.ExecuteDeferred("UPDATE accounts SET blocked = blocked WHERE id = ?1", {accountId});

    // The entries the account has are updated in place and the others inserted: the account's
    // row is locked (or the storage writes alone), so the old scores just read are the stored
    // ones, and an upsert would only add a lock of each entry to the write. Every score written
    // differs from the stored one, so each takes the time `now` as when it was reached.
    std::vector<std::pair<std::string, int64_t>> updated;
    std::vector<std::pair<std::string, int64_t>> inserted;
    for (const auto& score : changed) (oldScores.contains(score.first) ? updated : inserted).push_back(score);
    if (!updated.empty()) {
        // One CASE arm per column: the account ?1 and the time ?2 are shared, each column and
        // score bound after them.
        std::string cases;
        std::string names;
        std::vector<SqlValue> parameters = {accountId, now};
        for (const auto& [column, score] : updated) {
            // Built with += throughout: GCC 12 warns falsely about overlapping copies in
            // `text + number`.
            std::string columnAt = "?";
            columnAt += std::to_string(parameters.size() + 1);
            cases += " WHEN ";
            cases += columnAt;
            cases += " THEN CAST(?";
            cases += std::to_string(parameters.size() + 2);
            cases += " AS BIGINT)";
            if (!names.empty()) names += ", ";
            names += columnAt;
            parameters.emplace_back(column);
            parameters.emplace_back(score);
        }
        db_.ExecuteDeferred("UPDATE ranking_entries SET score = CASE column_name" + cases +
                                " END, reached_at = ?2 WHERE account_id = ?1 AND column_name IN (" + names + ")",
                            parameters);
    }
    if (!inserted.empty()) {
        // Still an upsert: two first scores of one account written at once without the
        // account's lock (a snapshot transaction) then meet as a lost race that runs again,
        // not as a refused duplicate.
        std::string sql = "INSERT INTO ranking_entries (column_name, account_id, score, reached_at) VALUES ";
        std::vector<SqlValue> parameters = {accountId, now};
        for (const auto& [column, score] : inserted) {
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

    if (!listed) return;
    CountChanges changes;
    const int64_t change = NextChange();
    for (const auto& [column, score] : changed) {
        const auto found = oldScores.find(column);
        if (found != oldScores.end()) changes.Add(column, found->second, change, -1);
        changes.Add(column, score, change, 1);
    }
    pendingRows_ += changes.Write(db_, kRowsPerWrite);
}

void RankingStore::Relist(int64_t accountId, bool listed) {
    // Rewriting the entries as they are makes a concurrent score write of the same account lose
    // its race on PostgreSQL, so the counts never move an entry that this listing missed.
    const SqlRows entries = db_.Query(
        "UPDATE ranking_entries SET score = score WHERE account_id = ?1 RETURNING column_name, score", {accountId});
    CountChanges changes;
    const int64_t change = NextChange();
    for (size_t row = 0; row < entries.size(); ++row) {
        changes.Add(entries.Text(row, 0), entries.Int64(row, 1), change, listed ? 1 : -1);
    }
    pendingRows_ += changes.Write(db_, kRowsPerWrite);
}

void RankingStore::RebuildCounts() {
    db_.Execute("DELETE FROM ranking_counts");
    const SqlRows scores = db_.Query(std::string("SELECT r.column_name, r.score, COUNT(*) FROM ranking_entries r "
                                                 "JOIN accounts a ON a.id = r.account_id WHERE ") +
                                     kListedCondition + " GROUP BY r.column_name, r.score");
    CountChanges changes;
    for (size_t row = 0; row < scores.size(); ++row) {
        changes.Add(scores.Text(row, 0), scores.Int64(row, 1), kFolded, scores.Int64(row, 2));
    }
    changes.Write(db_, kRowsPerRebuildStatement);
}

bool RankingStore::FoldDue() const { return pendingRows_ >= kRowsPerFold; }

void RankingStore::FoldCounts() {
    pendingRows_ = 0;
    if (db_.dialect() == Database::Dialect::Postgres) {
        // The pending rows are found by walking their partial index, never by reading the whole
        // table: the folded rows of a big board and the dead rows of earlier folds would make
        // every fold read them all, which PostgreSQL's planner chose for a table it had not
        // analysed yet. A walk of the index (not a bitmap of it) marks the entries of rows an
        // earlier fold deleted as dead, so later folds step over them without visiting their
        // rows. The settings end with the fold's transaction.
        db_.ExecuteDeferred(
            "SELECT set_config('enable_seqscan', 'off', true), set_config('enable_bitmapscan', 'off', true)", {});
        // One statement takes the fold's lock, deletes the pending rows and adds their sums to
        // the folded rows, so the whole fold travels with its COMMIT in one round trip. One fold
        // at a time: while another holds the lock this one deletes nothing, and that one takes
        // these rows too. Only the rows the statement sees go: a write committing meanwhile
        // keeps its own rows (they have numbers of their own) for the next fold. Reading the
        // latest commits (a shared write), a row that the fold before deleted after this
        // statement began is passed over rather than lost as a race.
        db_.ExecuteDeferred(
            "WITH gone AS (DELETE FROM ranking_counts WHERE change_id <> 0 AND "
            "(SELECT pg_try_advisory_xact_lock(?1, hashtext(current_schema()))) "
            "RETURNING column_name, level, bucket, entries) "
            "INSERT INTO ranking_counts (column_name, level, bucket, change_id, entries) "
            "SELECT column_name, level, bucket, 0, CAST(SUM(entries) AS BIGINT) FROM gone "
            "GROUP BY column_name, level, bucket HAVING SUM(entries) <> 0 "
            "ON CONFLICT (column_name, level, bucket, change_id) DO UPDATE SET "
            "entries = ranking_counts.entries + excluded.entries",
            {kFoldLock});
        return;
    }
    // SQLite runs one writing transaction at a time, so no other fold is under way.
    const SqlRows pending = db_.Query(
        "DELETE FROM ranking_counts WHERE change_id <> 0 RETURNING column_name, level, bucket, entries");
    CountChanges folded;
    for (size_t row = 0; row < pending.size(); ++row) {
        folded.AddToGroup(pending.Text(row, 0), pending.Int64(row, 1), pending.Int64(row, 2), kFolded,
                          pending.Int64(row, 3));
    }
    folded.Write(db_, kRowsPerRebuildStatement);
}

std::vector<RankingRow> RankingStore::Page(const std::string& column, int64_t limit, int64_t offset) {
    // From the top level down, the group that holds the page's first place, found among the
    // groups of the one found a level up: at most 2^kGroupBits groups a level, and every group
    // read holds at least one entry, so no more groups than places are read either.
    int64_t ahead = 0;
    std::optional<int64_t> group;
    for (int level = RankingBuckets::kTopLevel; level >= 0; --level) {
        std::string sql = "SELECT bucket, CAST(SUM(entries) AS BIGINT) FROM ranking_counts "
                          "WHERE column_name = ?1 AND level = ?2 ";
        std::vector<SqlValue> parameters = {column, int64_t{level}, offset - ahead + 1};
        if (group) {
            sql += "AND bucket <= ?4 AND bucket >= ?5 ";
            parameters.emplace_back(RankingBuckets::LastChildOf(*group));
            parameters.emplace_back(RankingBuckets::FirstChildOf(*group));
        }
        const SqlRows counts =
            db_.Query(sql + "GROUP BY bucket HAVING SUM(entries) > 0 ORDER BY bucket DESC LIMIT ?3", parameters);
        group.reset();
        for (size_t row = 0; row < counts.size() && !group; ++row) {
            const int64_t entries = counts.Int64(row, 1);
            if (ahead + entries > offset) group = counts.Int64(row, 0);
            else ahead += entries;
        }
        if (!group) return {};
    }
    const SqlRows found =
        db_.Query("SELECT a.nickname, r.score " + kListed +
                      "AND r.score <= ?2 ORDER BY r.score DESC, r.reached_at, r.account_id LIMIT ?3 OFFSET ?4",
                  {column, RankingBuckets::ScoresOf(*group).greatest, limit, offset - ahead});
    std::vector<RankingRow> rows;
    for (size_t row = 0; row < found.size(); ++row) {
        rows.push_back({found.Text(row, 0), offset + static_cast<int64_t>(row) + 1, found.Int64(row, 1)});
    }
    return rows;
}

std::optional<RankingRow> RankingStore::OwnRank(const std::string& column, int64_t accountId) {
    const SqlRows own = db_.Query("SELECT a.nickname, r.score, r.reached_at " + kListed +
                                      "AND r.account_id = ?2",
                                  {column, accountId});
    if (own.empty()) return std::nullopt;
    RankingRow row{own.Text(0, 0), 0, own.Int64(0, 1)};
    const int64_t reachedAt = own.Int64(0, 2);
    const int64_t bucket = RankingBuckets::BucketOf(row.score);
    // The entries ahead inside the own bucket: higher scores up to the bucket's top, and the
    // earlier entries of this score.
    std::string sql = std::string("SELECT (SELECT COUNT(*) ") + kListed +
                      "AND r.score <= ?2 AND r.score >= ?3 AND (r.score > ?3 OR r.reached_at < ?4 OR "
                      "(r.reached_at = ?4 AND r.account_id < ?5)))";
    std::vector<SqlValue> parameters = {column, RankingBuckets::ScoresOf(bucket).greatest, row.score, reachedAt,
                                        accountId};
    // Then, on each level, the groups ahead of the own one inside the group a level up (on the
    // top level, every group ahead).
    for (int level = 0; level <= RankingBuckets::kTopLevel; ++level) {
        const int64_t group = RankingBuckets::GroupOf(bucket, level);
        sql += " + (SELECT CAST(COALESCE(SUM(entries), 0) AS BIGINT) FROM ranking_counts WHERE column_name = ?1 "
               "AND level = ?" + std::to_string(parameters.size() + 1) +
               " AND bucket > ?" + std::to_string(parameters.size() + 2);
        parameters.emplace_back(int64_t{level});
        parameters.emplace_back(group);
        if (level < RankingBuckets::kTopLevel) {
            sql += " AND bucket <= ?" + std::to_string(parameters.size() + 1);
            parameters.emplace_back(RankingBuckets::LastChildOf(RankingBuckets::GroupOf(bucket, level + 1)));
        }
        sql += ')';
    }
    row.rank = db_.Query(sql, parameters).Int64(0, 0) + 1;
    return row;
}

}  // namespace backend
