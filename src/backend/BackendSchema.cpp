#include "backend/BackendSchema.h"

#include "backend/SqliteDatabase.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace backend {
namespace {

// Stamped into the file's header, so a file is known to be this service's before anything is
// written into it. The application id reads "OPBK" as four ASCII bytes.
constexpr int64_t kApplicationId = 0x4F50424B;
// The layout below; a later layout raises it. 2 added the boards' score ranges and the
// batches' idempotency records.
constexpr int64_t kSchemaVersion = 2;

// The tables of a file written before the header was stamped: such a file is ours and is
// stamped as it is.
constexpr std::array<const char*, 7> kOurTables = {"accounts",        "boards",         "character_rows",
                                                   "latest_version",  "ranking_entries", "service_secret",
                                                   "sessions"};
// The same with the tables later layouts added, in name order.
constexpr std::array<const char*, 8> kOurCurrentTables = {
    "accounts",        "boards",          "character_rows", "idempotency_records",
    "latest_version",  "ranking_entries", "service_secret", "sessions"};

// Nicknames compare without regard to Latin letter case, so "Kim" and "kim" cannot both exist.
// A login id or platform subject binds at most one account.
constexpr const char* kSchema = R"sql(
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
    column_name TEXT NOT NULL,
    min_score INTEGER NOT NULL DEFAULT -2147483648,
    max_score INTEGER NOT NULL DEFAULT 2147483647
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

CREATE TABLE IF NOT EXISTS idempotency_records (
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    idempotency_key TEXT NOT NULL,
    request_hash BLOB NOT NULL,
    answer TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, idempotency_key)
) STRICT, WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS idempotency_by_age ON idempotency_records(created_at);
)sql";

// Layout 1 had boards without score ranges: they get the 32-bit range the game read them with.
constexpr const char* kBoardRanges = R"sql(
ALTER TABLE boards ADD COLUMN min_score INTEGER NOT NULL DEFAULT -2147483648;
ALTER TABLE boards ADD COLUMN max_score INTEGER NOT NULL DEFAULT 2147483647;
)sql";

int64_t PragmaValue(SqliteDatabase& db, const char* sql) {
    SqliteStatement& statement = db.Statement(sql);
    statement.Step();
    return statement.Int64(0);
}

std::vector<std::string> TableNames(SqliteDatabase& db) {
    std::vector<std::string> names;
    SqliteStatement& select =
        db.Statement("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                     "ORDER BY name");
    while (select.Step()) names.push_back(select.Text(0));
    return names;
}

bool HoldsExactlyOurTables(const std::vector<std::string>& names) {
    return std::equal(names.begin(), names.end(), kOurTables.begin(), kOurTables.end()) ||
           std::equal(names.begin(), names.end(), kOurCurrentTables.begin(), kOurCurrentTables.end());
}

bool BoardsHaveRanges(SqliteDatabase& db) {
    return PragmaValue(db, "SELECT count(*) FROM pragma_table_info('boards') WHERE name = 'min_score'") > 0;
}

}  // namespace

void BackendSchema::Apply(SqliteDatabase& db, const std::filesystem::path& file) {
    db.Write([&] {
        const int64_t applicationId = PragmaValue(db, "PRAGMA application_id");
        const int64_t version = PragmaValue(db, "PRAGMA user_version");
        if (applicationId == kApplicationId) {
            if (version > kSchemaVersion) {
                throw std::runtime_error(file.string() + " was written by a later outpost-backend (schema " +
                                         std::to_string(version) + ", this one knows " +
                                         std::to_string(kSchemaVersion) + ")");
            }
        } else {
            // Another program's database must not get our tables written into it: only an
            // empty file or one of ours from before the stamp is taken.
            const std::vector<std::string> names = TableNames(db);
            if (applicationId != 0 || !(names.empty() || HoldsExactlyOurTables(names))) {
                throw std::runtime_error(file.string() +
                                         " is not an outpost-backend database: it holds other tables and no "
                                         "schema version of ours");
            }
        }
        db.Exec(kSchema);
        if (!BoardsHaveRanges(db)) db.Exec(kBoardRanges);
        db.Exec("PRAGMA application_id = " + std::to_string(kApplicationId));
        db.Exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    });
}

}  // namespace backend
