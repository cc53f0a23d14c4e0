#pragma once
// Brings a database to the service's schema: creates the tables on an empty one, runs the
// migrations a database of an earlier schema version lacks, and leaves a current one as it is.
// A SQLite file keeps its version in its header (`PRAGMA user_version`, next to the service's
// application id); a PostgreSQL database keeps it in the table `schema_version`, and instances
// starting at once migrate one after the other under an advisory lock. It refuses a database
// that another program made (tables and no version of ours), so nothing is written into it, and
// one of a later version than it knows. It knows the table layout and nothing of the rules that
// the stores apply on top of it.

#include "backend/Database.h"

#include <cstdint>
#include <string>

namespace backend {

class BackendSchema {
public:
    // 1: the first layout; 2: the boards' score ranges and the batches' idempotency records;
    // 3: the rate-limit buckets; 4: the boards' counts per score bucket; 5: the session each token
    // belongs to, for signing out; 6: the boards' counts in four levels of groups; 7: ranking
    // entries keyed by account first, and on PostgreSQL room in each page of the rows for an
    // update in place.
    static constexpr int64_t kVersion = 7;

    // Throws std::runtime_error naming `name` (the file, or the server's database) when the
    // database is not the service's.
    static void Apply(Database& db, const std::string& name);
    // The schema version the database holds now; 0 for an empty one.
    static int64_t VersionOf(Database& db);
};

}  // namespace backend
