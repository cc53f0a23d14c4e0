#include "backend/BackendSchema.h"

#include "backend/SqliteDatabase.h"

namespace backend {
namespace {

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
)sql";

}  // namespace

void BackendSchema::Apply(SqliteDatabase& db) {
    db.Write([&] { db.Exec(kSchema); });
}

}  // namespace backend
