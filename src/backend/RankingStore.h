#pragma once
// Ranking entries: per ranked column of "character", each account's score and the time it first
// reached that score. A board lists, score descending, the accounts that have a nickname and are
// not blocked; equal scores go to the one that reached it earlier, then to the older account, so
// every listing and every own rank agree. Beside the entries it keeps, per column, how many
// listed entries each score bucket and each group of buckets on every level holds (see
// RankingBuckets), written in the same transaction as every change to an entry or to an
// account's listing, so a rank is the counts ahead plus a short scan of one bucket, exact in
// every process that shares the database. Each write adds its changes as pending rows of its
// own rather than changing a shared count, so saves at once never lose a race over a count;
// every so often a fold adds the pending rows into one folded row per group. Nothing is cached
// in the process. Writes run inside the caller's transaction; it knows nothing of boards, score
// ranges or requests.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace backend {

class Database;

struct RankingRow {
    std::string nickname;
    int64_t rank = 0;  // 1-based
    int64_t score = 0;
};

class RankingStore {
public:
    explicit RankingStore(Database& db);

    // Sets the account's score in each column, in one statement; writing the score it already
    // has keeps the earlier time.
    void Record(int64_t accountId, const std::vector<std::pair<std::string, int64_t>>& scores, int64_t now);
    // Announces the read of the scores being replaced that `Record` of these columns, in this
    // order, begins with (see `Database::Prefetch`).
    void PrefetchRecord(int64_t accountId, const std::vector<std::string>& columns);
    // The account's entries join the counts (a first nickname, a block lifted) or leave them (a
    // block). The caller changes the account in the same transaction and calls this only when
    // its listing changes.
    void Relist(int64_t accountId, bool listed);
    // Counts every listed entry afresh, for a database whose entries were written without them.
    void RebuildCounts();
    // Whether this store has written enough pending count rows since its last fold to fold them.
    bool FoldDue() const;
    // Adds every pending count row, of every writer, into the folded rows, in a transaction of
    // its own that the caller opens; it skips when another fold is under way. On PostgreSQL the
    // fold is one statement held back for the transaction's COMMIT.
    void FoldCounts();

    std::vector<RankingRow> Page(const std::string& column, int64_t limit, int64_t offset);
    // The account's place: 1 + the entries strictly ahead of it; nothing when it is not listed.
    std::optional<RankingRow> OwnRank(const std::string& column, int64_t accountId);

private:
    // A number for one write's count rows, which no other write's rows carry.
    int64_t NextChange();

    Database& db_;
    std::mt19937_64 changeNumbers_;
    int64_t pendingRows_ = 0;  // pending count rows written since this store last folded
};

}  // namespace backend
