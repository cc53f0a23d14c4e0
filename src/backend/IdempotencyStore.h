#pragma once
// The answers of batches already applied, kept per account under the idempotency key the
// client chose, so a batch sent again (after a timeout that lost its answer) is answered from
// here and applied only once. Each record keeps a fingerprint of the request it answered, so
// the service can tell a true repeat from another request under a reused key. Records are kept
// a bounded time and pruned; the caller decides when. It does not judge or apply requests.
// Writes run inside the caller's transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace backend {

class Database;

struct IdempotencyRecord {
    std::vector<unsigned char> fingerprint;  // of the request that was answered
    std::string answer;                      // the answer's JSON text
};

class IdempotencyStore {
public:
    static constexpr int64_t kRetentionMs = 24LL * 60 * 60 * 1000;  // a record answers repeats for 24 hours

    explicit IdempotencyStore(Database& db);

    // The record of `key` for the account, unless it is older than the retention.
    std::optional<IdempotencyRecord> Find(int64_t accountId, const std::string& key, int64_t now);
    // Announces the `Find` the transaction is about to make (see `Database::Prefetch`).
    void Prefetch(int64_t accountId, const std::string& key, int64_t now);
    void Remember(int64_t accountId, const std::string& key, const IdempotencyRecord& record, int64_t now);
    // Forgets every record older than the retention.
    void Prune(int64_t now);

private:
    Database& db_;
};

}  // namespace backend
