#include "backend/RateLimitStore.h"

#include "backend/Database.h"

namespace backend {

RateLimitStore::RateLimitStore(Database& db) : db_(db) {}

void RateLimitStore::BeginCounting() {
    if (db_.dialect() == Database::Dialect::Postgres) {
        db_.ExecuteScript("SET TRANSACTION ISOLATION LEVEL READ COMMITTED");
    }
}

BucketCount RateLimitStore::Count(const std::string& bucket, int64_t windowMs, int64_t now) {
    // ?3 is the latest start of a window that has ended by now; the SET expressions read the
    // bucket as it was, so an ended window starts over with this attempt.
    const SqlRows rows = db_.Query(
        "INSERT INTO rate_limits (bucket, window_start, attempts) VALUES (?1, ?2, 1) "
        "ON CONFLICT (bucket) DO UPDATE SET "
        "attempts = CASE WHEN rate_limits.window_start <= ?3 THEN 1 ELSE rate_limits.attempts + 1 END, "
        "window_start = CASE WHEN rate_limits.window_start <= ?3 THEN ?2 ELSE rate_limits.window_start END "
        "RETURNING window_start, attempts",
        {bucket, now, now - windowMs});
    return {rows.Int64(0, 1), rows.Int64(0, 0) + windowMs};
}

void RateLimitStore::ForgetEnded(int64_t windowMs, int64_t now) {
    db_.Execute("DELETE FROM rate_limits WHERE window_start <= ?1", {now - windowMs});
}

}  // namespace backend
