#pragma once
// The rate-limit buckets: for each bucket (an operation with a client address or an account)
// the start of its current window and the attempts counted in it. A window begins with the
// first attempt after the previous one ended. Counting is one statement, so attempts racing on
// several instances are each counted. Old buckets are forgotten in sweeps. Writes run inside the
// caller's transaction; it decides nothing about what a count allows.

#include <cstdint>
#include <string>

namespace backend {

class Database;

struct BucketCount {
    int64_t attempts = 0;    // in the current window, this one included
    int64_t windowEnds = 0;  // ms since the epoch
};

class RateLimitStore {
public:
    explicit RateLimitStore(Database& db);

    // Comes first in the transaction of the counts. One address's bucket is one hot row (a
    // carrier's address may sign in hundreds of times a second); on PostgreSQL the counts run at
    // READ COMMITTED, where an upsert waits for the row and adds to its latest value, instead of
    // on a snapshot that loses the race to each concurrent attempt until its retries run out.
    void BeginCounting();
    // Counts one attempt in `bucket` at `now`, in windows of `windowMs`.
    BucketCount Count(const std::string& bucket, int64_t windowMs, int64_t now);
    // Removes the buckets whose window ended by `now`.
    void ForgetEnded(int64_t windowMs, int64_t now);

private:
    Database& db_;
};

}  // namespace backend
