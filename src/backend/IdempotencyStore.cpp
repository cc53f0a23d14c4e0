#include "backend/IdempotencyStore.h"

#include "backend/SqliteDatabase.h"

#include <sodium.h>

namespace backend {

IdempotencyStore::IdempotencyStore(SqliteDatabase& db) : db_(db) {}

std::optional<IdempotencyRecord> IdempotencyStore::Find(int64_t accountId, const std::string& key, int64_t now) {
    auto& select = db_.Statement(
        "SELECT hex(request_hash), answer FROM idempotency_records "
        "WHERE account_id = ?1 AND idempotency_key = ?2 AND created_at >= ?3");
    select.Bind(1, accountId).Bind(2, key).Bind(3, now - kRetentionMs);
    if (!select.Step()) return std::nullopt;
    const std::string hex = select.Text(0);
    std::vector<unsigned char> fingerprint(hex.size() / 2);
    size_t length = 0;
    sodium_hex2bin(fingerprint.data(), fingerprint.size(), hex.c_str(), hex.size(), nullptr, &length, nullptr);
    fingerprint.resize(length);
    return IdempotencyRecord{std::move(fingerprint), select.Text(1)};
}

void IdempotencyStore::Remember(int64_t accountId, const std::string& key, const IdempotencyRecord& record,
                                int64_t now) {
    // A record past its retention but not yet pruned gives way to the new one.
    db_.Statement(
           "INSERT OR REPLACE INTO idempotency_records (account_id, idempotency_key, request_hash, answer, created_at) "
           "VALUES (?1, ?2, ?3, ?4, ?5)")
        .Bind(1, accountId)
        .Bind(2, key)
        .BindBlob(3, record.fingerprint)
        .Bind(4, record.answer)
        .Bind(5, now)
        .Run();
}

void IdempotencyStore::Prune(int64_t now) {
    db_.Statement("DELETE FROM idempotency_records WHERE created_at < ?1").Bind(1, now - kRetentionMs).Run();
}

}  // namespace backend
