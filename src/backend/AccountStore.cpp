/*
 * Turns rows of the accounts table into AccountRecord values and back. Each lookup appends its own
 * condition to one shared SELECT prefix and reads the result by column position, so the column
 * list and ReadRecord have to change together. Inserts and updates lean on the table's constraints
 * instead of checking first: a uniqueness clash becomes an empty or false result, and other
 * database errors pass through to the caller.
 */
#include "backend/AccountStore.h"

#include "backend/Database.h"
#include "backend/DatabaseError.h"
#include "backend/UtcTime.h"

#include <string>

namespace backend {
namespace {

// Ends in a space so a WHERE or ORDER BY can follow directly. kJoinedColumns is defined further
// down but is initialized at compile time, so it is already set when this string is built.
const std::string kColumns = std::string("SELECT ") + AccountStore::kJoinedColumns + " FROM accounts a ";

std::optional<AccountRecord> First(const SqlRows& rows) {
    if (rows.empty()) return std::nullopt;
    return AccountStore::ReadRecord(rows, 0);
}

}  // namespace

const char* const AccountStore::kJoinedColumns =
    "a.id, a.login_id, a.password_hash, a.platform, a.nickname, a.in_date, a.blocked, a.block_reason, a.created_at";

// Positions are relative to firstColumn: with 2, the id is read from column 2 and the creation
// time from column 10.
AccountRecord AccountStore::ReadRecord(const SqlRows& rows, size_t row, int firstColumn) {
    AccountRecord record;
    record.id = rows.Int64(row, firstColumn);
    record.loginId = rows.OptionalText(row, firstColumn + 1);
    record.passwordHash = rows.OptionalText(row, firstColumn + 2);
    record.platform = rows.OptionalText(row, firstColumn + 3);
    record.nickname = rows.OptionalText(row, firstColumn + 4);
    record.inDate = rows.Text(row, firstColumn + 5);
    record.blocked = rows.Int64(row, firstColumn + 6) != 0;
    record.blockReason = rows.Text(row, firstColumn + 7);
    record.createdAt = rows.Int64(row, firstColumn + 8);
    return record;
}

AccountStore::AccountStore(Database& db) : db_(db) {}

std::optional<int64_t> AccountStore::CreatePasswordAccount(const std::string& loginId, const std::string& passwordHash,
                                                           int64_t now) {
    try {
        return db_
            .Query("INSERT INTO accounts (login_id, password_hash, in_date, created_at) VALUES (?1, ?2, ?3, ?4) "
                   "RETURNING id",
                   {loginId, passwordHash, UtcTime::NewInDate(now), now})
            .Int64(0, 0);
    } catch (const DatabaseError& error) {
        // Only a uniqueness clash means a taken login id; anything else is rethrown so a failing
        // database is not mistaken for one.
        if (error.IsUniqueViolation()) return std::nullopt;
        throw;
    }
}

AccountRecord AccountStore::FindOrCreatePlatformAccount(const std::string& platform, const std::string& subject,
                                                        int64_t now) {
    // Insert first, then read: whether the row is new or was already there, the SELECT below finds
    // it, so row 0 exists. The conflict clause names only the platform pair, so a clash on another
    // unique column still throws.
    db_.Execute(
        "INSERT INTO accounts (platform, platform_subject, in_date, created_at) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT (platform, platform_subject) DO NOTHING",
        {platform, subject, UtcTime::NewInDate(now), now});
    return ReadRecord(db_.Query(kColumns + "WHERE platform = ?1 AND platform_subject = ?2",
                                {platform, subject}),
                      0);
}

std::optional<AccountRecord> AccountStore::FindByLogin(const std::string& loginId) {
    return First(db_.Query(kColumns + "WHERE login_id = ?1", {loginId}));
}

std::optional<AccountRecord> AccountStore::Find(int64_t id) {
    return First(db_.Query(kColumns + "WHERE id = ?1", {id}));
}

bool AccountStore::SetNickname(int64_t id, const std::string& nickname) {
    try {
        // A row does not clash with itself, so an account may change just the letter case of its
        // own name.
        db_.Execute("UPDATE accounts SET nickname = ?1 WHERE id = ?2", {nickname, id});
    } catch (const DatabaseError& error) {
        if (error.IsUniqueViolation()) return false;
        throw;
    }
    return true;
}

bool AccountStore::SetBlocked(int64_t id, bool blocked, const std::string& reason) {
    // Unblocking discards the given reason. The id is the primary key, so the count is 1 or 0.
    return db_.Execute("UPDATE accounts SET blocked = ?1, block_reason = ?2 WHERE id = ?3",
                       {int64_t{blocked ? 1 : 0}, SqlText(blocked ? std::optional<std::string>(reason) : std::nullopt),
                        id}) == 1;
}

std::vector<AccountRecord> AccountStore::List() {
    const SqlRows rows = db_.Query(kColumns + "ORDER BY id");
    std::vector<AccountRecord> accounts;
    for (size_t row = 0; row < rows.size(); ++row) accounts.push_back(ReadRecord(rows, row));
    return accounts;
}

}  // namespace backend
