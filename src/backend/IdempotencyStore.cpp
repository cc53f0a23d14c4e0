/*
 * Keeps one answer per account and key in a database table, and treats age as part of the lookup.
 * The caller passes the time in milliseconds, and reading and pruning derive the same cutoff from
 * it. An expired record is therefore ignored even before it is deleted.
 */
#include "backend/IdempotencyStore.h"

#include "backend/Database.h"

namespace backend {
namespace {

constexpr const char* kFind =
    "SELECT request_hash, answer FROM idempotency_records "
    "WHERE account_id = ?1 AND idempotency_key = ?2 AND created_at >= ?3";

}  // namespace

IdempotencyStore::IdempotencyStore(Database& db) : db_(db) {}

std::optional<IdempotencyRecord> IdempotencyStore::Find(int64_t accountId, const std::string& key, int64_t now) {
    const SqlRows rows = db_.Query(kFind, {accountId, key, now - kRetentionMs});
    if (rows.empty()) return std::nullopt;
    return IdempotencyRecord{rows.Blob(0, 0), rows.Text(0, 1)};
}

void IdempotencyStore::Prefetch(int64_t accountId, const std::string& key, int64_t now) {
    // Must keep the same statement and parameters as `Find`, whose query it announces.
    db_.Prefetch(kFind, {accountId, key, now - kRetentionMs});
}

// The update checks no age, so it replaces a live record too; call `Find` first to keep an earlier
// answer.
void IdempotencyStore::Remember(int64_t accountId, const std::string& key, const IdempotencyRecord& record,
                                int64_t now) {
    // A record past its retention but not yet pruned gives way to the new one.
    db_.ExecuteDeferred(
        "INSERT INTO idempotency_records (account_id, idempotency_key, request_hash, answer, created_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (account_id, idempotency_key) DO UPDATE SET "
        "request_hash = excluded.request_hash, answer = excluded.answer, created_at = excluded.created_at",
        {accountId, key, record.fingerprint, record.answer, now});
}

void IdempotencyStore::Prune(int64_t now) {
    // Strictly older, matching the `>=` in `kFind`: a record exactly 24 hours old is still found
    // and kept.
    db_.ExecuteDeferred("DELETE FROM idempotency_records WHERE created_at < ?1", {now - kRetentionMs});
}

}  // namespace backend
