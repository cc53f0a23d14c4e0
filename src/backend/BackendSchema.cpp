#include "backend/BackendSchema.h"

#include "backend/RankingBuckets.h"
#include "backend/RankingStore.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace backend {
namespace {

// Stamped into a SQLite file's header, so a file is known to be this service's before anything
// is written into it. The application id reads "OPBK" as four ASCII bytes; PostgreSQL's
// advisory lock for migrations takes the same number.
constexpr int64_t kApplicationId = 0x4F50424B;

// The tables of a SQLite file written before the header was stamped: such a file is ours, of
// the first layout, and is stamped as it is.
constexpr std::array<const char*, 7> kFirstTables = {"accounts",        "boards",         "character_rows",
                                                     "latest_version",  "ranking_entries", "service_secret",
                                                     "sessions"};

// The boards' stored counts as schema 4 laid them out: listed entries per column and score
// bucket, and per block of 2048 buckets (level 0 and 1), each split over shards by account, so
// players saving at once on several instances rarely write the same row. An account's entries
// are found by its id when its listing changes. Schema 6 lays the counts out anew and counts
// the stored entries then.
constexpr const char* kSqliteRankingCounts = R"sql(
CREATE TABLE IF NOT EXISTS ranking_counts (
    column_name TEXT NOT NULL,
    level INTEGER NOT NULL CHECK (level IN (0, 1)),
    bucket INTEGER NOT NULL,
    shard INTEGER NOT NULL,
    entries INTEGER NOT NULL,
    PRIMARY KEY (column_name, level, bucket, shard)
) STRICT, WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS ranking_entries_by_account ON ranking_entries(account_id);
)sql";
constexpr const char* kPostgresRankingCounts = R"sql(
CREATE TABLE IF NOT EXISTS ranking_counts (
    column_name TEXT COLLATE "C" NOT NULL,
    level BIGINT NOT NULL CHECK (level IN (0, 1)),
    bucket BIGINT NOT NULL,
    shard BIGINT NOT NULL,
    entries BIGINT NOT NULL,
    PRIMARY KEY (column_name, level, bucket, shard)
);
CREATE INDEX IF NOT EXISTS ranking_entries_by_account ON ranking_entries(account_id);
)sql";

// Schema 6: the counts in four levels (see RankingBuckets), each group of a level holding 64 of
// the level below, so a rank or a page adds up a few short runs of groups where it summed a
// whole block of 2048 buckets. A group's count is the sum of its rows: one folded row (change 0)
// and the pending rows of writes since the last fold, each write's under a number of its own, so
// saves of players at once never write the same row, whatever their scores; a fold adds the
// pending rows into the folded ones, found through the partial index. The counts of schema 4 do
// not fit the new groups; they are dropped and counted afresh from the stored entries right
// after this step.
constexpr const char* kSqliteCountLevels = R"sql(
DROP TABLE ranking_counts;
CREATE TABLE ranking_counts (
    column_name TEXT NOT NULL,
    level INTEGER NOT NULL CHECK (level BETWEEN 0 AND 3),
    bucket INTEGER NOT NULL,
    change_id INTEGER NOT NULL,
    entries INTEGER NOT NULL,
    PRIMARY KEY (column_name, level, bucket, change_id)
) STRICT, WITHOUT ROWID;
CREATE INDEX ranking_counts_pending ON ranking_counts(change_id) WHERE change_id <> 0;
)sql";
constexpr const char* kPostgresCountLevels = R"sql(
DROP TABLE ranking_counts;
CREATE TABLE ranking_counts (
    column_name TEXT COLLATE "C" NOT NULL,
    level BIGINT NOT NULL CHECK (level BETWEEN 0 AND 3),
    bucket BIGINT NOT NULL,
    change_id BIGINT NOT NULL,
    entries BIGINT NOT NULL,
    PRIMARY KEY (column_name, level, bucket, change_id)
);
CREATE INDEX ranking_counts_pending ON ranking_counts(change_id) WHERE change_id <> 0;
)sql";
static_assert(RankingBuckets::kTopLevel == 3, "the counts table's level check names the top level");
// Schema 7, the work of a save made smaller. A ranking entry is keyed by its account first, so
// the key finds an account's entries (a listing change, an account's removal) and the separate
// index by account, one more index entry written with every score a save changes, goes. On
// PostgreSQL an account's row is written by every save: with its pages filled only half
// (fillfactor 50) the new version of the row fits in the page of the old one, an update in
// place (HOT) that writes no index entry, where full pages moved most rows to another page with
// an entry in both of the row's indexes. Pages written before keep their rows until the next
// update moves them.
constexpr const char* kSqliteEntriesByAccount = R"sql(
CREATE TABLE ranking_entries_rekeyed (
    column_name TEXT NOT NULL,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    score INTEGER NOT NULL,
    reached_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, column_name)
) STRICT, WITHOUT ROWID;
INSERT INTO ranking_entries_rekeyed (column_name, account_id, score, reached_at)
    SELECT column_name, account_id, score, reached_at FROM ranking_entries;
DROP TABLE ranking_entries;
ALTER TABLE ranking_entries_rekeyed RENAME TO ranking_entries;
CREATE INDEX ranking_order ON ranking_entries(column_name, score DESC, reached_at, account_id);
)sql";
constexpr const char* kPostgresEntriesByAccount = R"sql(
ALTER TABLE ranking_entries DROP CONSTRAINT ranking_entries_pkey;
ALTER TABLE ranking_entries ADD CONSTRAINT ranking_entries_pkey PRIMARY KEY (account_id, column_name);
DROP INDEX ranking_entries_by_account;
ALTER TABLE character_rows SET (fillfactor = 50);
)sql";
constexpr int64_t kCountLevelsVersion = 6;  // the version the counts' layout step brings a database to

// One step of the layout per schema version, for each storage: step i brings version i to
// version i + 1. Nicknames compare without regard to Latin letter case, so "Kim" and "kim"
// cannot both exist (SQLite's NOCASE; PostgreSQL indexes the name with A-Z folded, the same
// folding). A login id or platform subject binds at most one account. PostgreSQL's texts
// compare byte by byte (COLLATE "C"), as SQLite's do.
constexpr std::array<const char*, BackendSchema::kVersion> kSqliteSteps = {
    R"sql(
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY,
    login_id TEXT UNIQUE,
    password_hash TEXT,
    platform TEXT,
    platform_subject TEXT,
    nickname TEXT COLLATE NOCASE UNIQUE,
    in_date TEXT NOT NULL UNIQUE,
    blocked INTEGER NOT NULL DEFAULT 0 CHECK (blocked IN (0, 1)),
    block_reason TEXT,
    created_at INTEGER NOT NULL,
    UNIQUE (platform, platform_subject),
    CHECK ((login_id IS NOT NULL AND password_hash IS NOT NULL) OR
           (platform IS NOT NULL AND platform_subject IS NOT NULL))
) STRICT;

CREATE TABLE IF NOT EXISTS sessions (
    token_hash BLOB PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    expires_at INTEGER NOT NULL,
    renewable_until INTEGER NOT NULL,
    renewed_at INTEGER
) STRICT;
CREATE INDEX IF NOT EXISTS sessions_by_account ON sessions(account_id);

CREATE TABLE IF NOT EXISTS character_rows (
    in_date TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL UNIQUE REFERENCES accounts(id) ON DELETE CASCADE,
    columns TEXT NOT NULL,
    client_date INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
) STRICT;

CREATE TABLE IF NOT EXISTS ranking_entries (
    column_name TEXT NOT NULL,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    score INTEGER NOT NULL,
    reached_at INTEGER NOT NULL,
    PRIMARY KEY (column_name, account_id)
) STRICT, WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS ranking_order
    ON ranking_entries(column_name, score DESC, reached_at, account_id);

CREATE TABLE IF NOT EXISTS boards (
    board_id TEXT PRIMARY KEY,
    column_name TEXT NOT NULL
) STRICT;

CREATE TABLE IF NOT EXISTS latest_version (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    version TEXT NOT NULL,
    type TEXT NOT NULL
) STRICT;
INSERT OR IGNORE INTO latest_version (id, version, type) VALUES (1, '0.0.0.0', '1');

CREATE TABLE IF NOT EXISTS service_secret (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    secret BLOB NOT NULL
) STRICT;
)sql",
    // Boards of the first layout get the 32-bit range the game read them with.
    R"sql(
ALTER TABLE boards ADD COLUMN min_score INTEGER NOT NULL DEFAULT -2147483648;
ALTER TABLE boards ADD COLUMN max_score INTEGER NOT NULL DEFAULT 2147483647;

CREATE TABLE IF NOT EXISTS idempotency_records (
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    idempotency_key TEXT NOT NULL,
    request_hash BLOB NOT NULL,
    answer TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, idempotency_key)
) STRICT, WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS idempotency_by_age ON idempotency_records(created_at);
)sql",
    R"sql(
CREATE TABLE IF NOT EXISTS rate_limits (
    bucket TEXT PRIMARY KEY,
    window_start INTEGER NOT NULL,
    attempts INTEGER NOT NULL
) STRICT, WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS rate_limits_by_window ON rate_limits(window_start);
)sql",
    kSqliteRankingCounts,
    // Sessions name the sign-in they descend from, so a sign-out ends every renewal of it. A
    // session stored before is a sign-in of its own.
    R"sql(
ALTER TABLE sessions ADD COLUMN session_id BLOB;
UPDATE sessions SET session_id = token_hash;
CREATE INDEX IF NOT EXISTS sessions_by_session ON sessions(session_id);
)sql",
    kSqliteCountLevels,
    kSqliteEntriesByAccount,
};

// The layout the SQLite steps bring a file to, written at once into a file nobody has written
// yet: the steps' column additions and rebuilt tables each make SQLite read the whole layout
// again, which is most of a new installation's service start-up. Its tables, columns and indexes
// are exactly the steps' (a test compares the two).
static_assert(BackendSchema::kVersion == 7, "the SQLite layout is schema 7's: bring it up to date with the new step");
constexpr const char* kSqliteLayout = R"sql(
CREATE TABLE accounts (
    id INTEGER PRIMARY KEY,
    login_id TEXT UNIQUE,
    password_hash TEXT,
    platform TEXT,
    platform_subject TEXT,
    nickname TEXT COLLATE NOCASE UNIQUE,
    in_date TEXT NOT NULL UNIQUE,
    blocked INTEGER NOT NULL DEFAULT 0 CHECK (blocked IN (0, 1)),
    block_reason TEXT,
    created_at INTEGER NOT NULL,
    UNIQUE (platform, platform_subject),
    CHECK ((login_id IS NOT NULL AND password_hash IS NOT NULL) OR
           (platform IS NOT NULL AND platform_subject IS NOT NULL))
) STRICT;

CREATE TABLE sessions (
    token_hash BLOB PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    expires_at INTEGER NOT NULL,
    renewable_until INTEGER NOT NULL,
    renewed_at INTEGER,
    session_id BLOB
) STRICT;
CREATE INDEX sessions_by_account ON sessions(account_id);
CREATE INDEX sessions_by_session ON sessions(session_id);

CREATE TABLE character_rows (
    in_date TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL UNIQUE REFERENCES accounts(id) ON DELETE CASCADE,
    columns TEXT NOT NULL,
    client_date INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
) STRICT;

CREATE TABLE ranking_entries (
    column_name TEXT NOT NULL,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    score INTEGER NOT NULL,
    reached_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, column_name)
) STRICT, WITHOUT ROWID;
CREATE INDEX ranking_order
    ON ranking_entries(column_name, score DESC, reached_at, account_id);

CREATE TABLE boards (
    board_id TEXT PRIMARY KEY,
    column_name TEXT NOT NULL,
    min_score INTEGER NOT NULL DEFAULT -2147483648,
    max_score INTEGER NOT NULL DEFAULT 2147483647
) STRICT;

CREATE TABLE latest_version (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    version TEXT NOT NULL,
    type TEXT NOT NULL
) STRICT;
INSERT INTO latest_version (id, version, type) VALUES (1, '0.0.0.0', '1');

CREATE TABLE service_secret (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    secret BLOB NOT NULL
) STRICT;

CREATE TABLE idempotency_records (
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    idempotency_key TEXT NOT NULL,
    request_hash BLOB NOT NULL,
    answer TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, idempotency_key)
) STRICT, WITHOUT ROWID;
CREATE INDEX idempotency_by_age ON idempotency_records(created_at);

CREATE TABLE rate_limits (
    bucket TEXT PRIMARY KEY,
    window_start INTEGER NOT NULL,
    attempts INTEGER NOT NULL
) STRICT, WITHOUT ROWID;
CREATE INDEX rate_limits_by_window ON rate_limits(window_start);

CREATE TABLE ranking_counts (
    column_name TEXT NOT NULL,
    level INTEGER NOT NULL CHECK (level BETWEEN 0 AND 3),
    bucket INTEGER NOT NULL,
    change_id INTEGER NOT NULL,
    entries INTEGER NOT NULL,
    PRIMARY KEY (column_name, level, bucket, change_id)
) STRICT, WITHOUT ROWID;
CREATE INDEX ranking_counts_pending ON ranking_counts(change_id) WHERE change_id <> 0;
)sql";

constexpr std::array<const char*, BackendSchema::kVersion> kPostgresSteps = {
    R"sql(
CREATE TABLE accounts (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    login_id TEXT COLLATE "C" UNIQUE,
    password_hash TEXT,
    platform TEXT COLLATE "C",
    platform_subject TEXT COLLATE "C",
    nickname TEXT COLLATE "C",
    in_date TEXT COLLATE "C" NOT NULL UNIQUE,
    blocked BIGINT NOT NULL DEFAULT 0 CHECK (blocked IN (0, 1)),
    block_reason TEXT,
    created_at BIGINT NOT NULL,
    UNIQUE (platform, platform_subject),
    CHECK ((login_id IS NOT NULL AND password_hash IS NOT NULL) OR
           (platform IS NOT NULL AND platform_subject IS NOT NULL))
);
CREATE UNIQUE INDEX accounts_nickname
    ON accounts (translate(nickname, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz'));

CREATE TABLE sessions (
    token_hash BYTEA PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    expires_at BIGINT NOT NULL,
    renewable_until BIGINT NOT NULL,
    renewed_at BIGINT
);
CREATE INDEX sessions_by_account ON sessions(account_id);

CREATE TABLE character_rows (
    in_date TEXT COLLATE "C" PRIMARY KEY,
    account_id BIGINT NOT NULL UNIQUE REFERENCES accounts(id) ON DELETE CASCADE,
    columns TEXT NOT NULL,
    client_date BIGINT NOT NULL,
    updated_at BIGINT NOT NULL
);

CREATE TABLE ranking_entries (
    column_name TEXT COLLATE "C" NOT NULL,
    account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    score BIGINT NOT NULL,
    reached_at BIGINT NOT NULL,
    PRIMARY KEY (column_name, account_id)
);
CREATE INDEX ranking_order ON ranking_entries(column_name, score DESC, reached_at, account_id);

CREATE TABLE boards (
    board_id TEXT COLLATE "C" PRIMARY KEY,
    column_name TEXT COLLATE "C" NOT NULL
);

CREATE TABLE latest_version (
    id BIGINT PRIMARY KEY CHECK (id = 1),
    version TEXT NOT NULL,
    type TEXT NOT NULL
);
INSERT INTO latest_version (id, version, type) VALUES (1, '0.0.0.0', '1');

CREATE TABLE service_secret (
    id BIGINT PRIMARY KEY CHECK (id = 1),
    secret BYTEA NOT NULL
);
)sql",
    R"sql(
ALTER TABLE boards ADD COLUMN min_score BIGINT NOT NULL DEFAULT -2147483648;
ALTER TABLE boards ADD COLUMN max_score BIGINT NOT NULL DEFAULT 2147483647;

CREATE TABLE idempotency_records (
    account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    idempotency_key TEXT COLLATE "C" NOT NULL,
    request_hash BYTEA NOT NULL,
    answer TEXT NOT NULL,
    created_at BIGINT NOT NULL,
    PRIMARY KEY (account_id, idempotency_key)
);
CREATE INDEX idempotency_by_age ON idempotency_records(created_at);
)sql",
    R"sql(
CREATE TABLE IF NOT EXISTS rate_limits (
    bucket TEXT COLLATE "C" PRIMARY KEY,
    window_start BIGINT NOT NULL,
    attempts BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS rate_limits_by_window ON rate_limits(window_start);
)sql",
    kPostgresRankingCounts,
    R"sql(
ALTER TABLE sessions ADD COLUMN session_id BYTEA;
UPDATE sessions SET session_id = token_hash;
ALTER TABLE sessions ALTER COLUMN session_id SET NOT NULL;
CREATE INDEX sessions_by_session ON sessions(session_id);
)sql",
    kPostgresCountLevels,
    kPostgresEntriesByAccount,
};

// Work of a step that is more than layout, run inside the migration's transaction once the
// database has reached `version`.
void AfterStep(Database& db, int64_t version) {
    // Entries written before the counts existed, or counted in the older layout, are counted by
    // the same rule the store keeps.
    if (version == kCountLevelsVersion) RankingStore(db).RebuildCounts();
}

std::runtime_error NotOurs(const std::string& name) {
    return std::runtime_error(name +
                              " is not an outpost-backend database: it holds other tables and no schema version "
                              "of ours");
}

void RefuseLater(int64_t version, const std::string& name) {
    if (version > BackendSchema::kVersion) {
        throw std::runtime_error(name + " was written by a later outpost-backend (schema " + std::to_string(version) +
                                 ", this one knows " + std::to_string(BackendSchema::kVersion) + ")");
    }
}

int64_t SqliteVersion(Database& db) {
    return db.Query("PRAGMA application_id").Int64(0, 0) == kApplicationId ? db.Query("PRAGMA user_version").Int64(0, 0)
                                                                           : 0;
}

void ApplySqlite(Database& db, const std::string& name) {
    db.Write([&] {
        int64_t version = db.Query("PRAGMA user_version").Int64(0, 0);
        const bool stamped = db.Query("PRAGMA application_id").Int64(0, 0) == kApplicationId;
        bool unwritten = false;  // no table and no stamp: nothing was ever written into the file
        if (!stamped) {
            // Another program's database must not get our tables written into it: only an
            // empty file or one of ours from before the stamp is taken.
            const SqlRows tables = db.Query(
                "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                "ORDER BY name");
            std::vector<std::string> names;
            for (size_t i = 0; i < tables.size(); ++i) names.push_back(tables.Text(i, 0));
            const bool first = std::equal(names.begin(), names.end(), kFirstTables.begin(), kFirstTables.end());
            if (db.Query("PRAGMA application_id").Int64(0, 0) != 0 || !(names.empty() || first)) {
                throw NotOurs(name);
            }
            version = 0;
            unwritten = names.empty();
        }
        RefuseLater(version, name);
        // A file already of this layout is left as it is: stamping it again would write its
        // header, and every start would wait for a commit.
        if (version == BackendSchema::kVersion && stamped) return;
        if (unwritten) {
            db.ExecuteScript(kSqliteLayout);
        } else {
            for (int64_t step = version; step < BackendSchema::kVersion; ++step) {
                db.ExecuteScript(kSqliteSteps[static_cast<size_t>(step)]);
                AfterStep(db, step + 1);
            }
        }
        db.ExecuteScript("PRAGMA application_id = " + std::to_string(kApplicationId));
        db.ExecuteScript("PRAGMA user_version = " + std::to_string(BackendSchema::kVersion));
    });
}

bool HasVersionTable(Database& db) {
    return db.Query("SELECT to_regclass('schema_version') IS NOT NULL").Int64(0, 0) != 0;
}

int64_t PostgresVersion(Database& db) {
    if (!HasVersionTable(db)) return 0;
    const SqlRows rows = db.Query("SELECT version FROM schema_version");
    return rows.empty() ? 0 : rows.Int64(0, 0);
}

void ApplyPostgres(Database& db, const std::string& name) {
    db.Write([&] {
        if (!HasVersionTable(db)) {
            const int64_t tables =
                db.Query("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()")
                    .Int64(0, 0);
            if (tables != 0) throw NotOurs(name);
            db.ExecuteScript("CREATE TABLE schema_version (version BIGINT NOT NULL); "
                             "INSERT INTO schema_version (version) VALUES (0)");
        }
        const int64_t version = PostgresVersion(db);
        RefuseLater(version, name);
        for (int64_t step = version; step < BackendSchema::kVersion; ++step) {
            db.ExecuteScript(kPostgresSteps[static_cast<size_t>(step)]);
            AfterStep(db, step + 1);
        }
        db.Execute("UPDATE schema_version SET version = ?1", {BackendSchema::kVersion});
    });
}

}  // namespace

void BackendSchema::Apply(Database& db, const std::string& name) {
    if (db.dialect() == Database::Dialect::Sqlite) {
        ApplySqlite(db, name);
        return;
    }
    // Held across the migration's transaction, taken before it begins, so the transaction's
    // snapshot already shows what an instance that migrated first wrote.
    const std::string id = std::to_string(kApplicationId);
    db.ExecuteScript("SELECT pg_advisory_lock(" + id + ")");
    try {
        ApplyPostgres(db, name);
    } catch (...) {
        db.ExecuteScript("SELECT pg_advisory_unlock(" + id + ")");
        throw;
    }
    db.ExecuteScript("SELECT pg_advisory_unlock(" + id + ")");
}

int64_t BackendSchema::VersionOf(Database& db) {
    return db.Read([&] { return db.dialect() == Database::Dialect::Sqlite ? SqliteVersion(db) : PostgresVersion(db); });
}

}  // namespace backend
