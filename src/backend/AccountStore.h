#pragma once
// The accounts table: password accounts (login id and Argon2id hash), platform accounts (label
// and the platform's subject), the nickname, the public "inDate", the block flag with its
// reason and the creation time. Uniqueness of login ids, platform subjects and nicknames is left
// to the table's UNIQUE indexes, and a clash is reported as such. Writes are meant to run inside
// the caller's `Database::Write`; the store makes no decision about who may do what.

#include "backend/SqlRows.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace backend {

class Database;

struct AccountRecord {
    int64_t id = 0;
    std::optional<std::string> loginId;
    std::optional<std::string> passwordHash;
    std::optional<std::string> platform;
    std::optional<std::string> nickname;
    std::string inDate;
    bool blocked = false;
    std::string blockReason;
    int64_t createdAt = 0;
};

class AccountStore {
public:
    // The columns of an account record, of the accounts table named `a`, for a store whose
    // statement joins it; `ReadRecord` reads them back.
    static const char* const kJoinedColumns;

    explicit AccountStore(Database& db);

    // The record in `rows` at `row`, its columns from `firstColumn` on as `kJoinedColumns` lists them.
    static AccountRecord ReadRecord(const SqlRows& rows, size_t row, int firstColumn = 0);

    // The new account's id, or nothing when the login id is taken.
    std::optional<int64_t> CreatePasswordAccount(const std::string& loginId, const std::string& passwordHash,
                                                 int64_t now);
    // The account bound to this platform subject, created on its first sign-in.
    AccountRecord FindOrCreatePlatformAccount(const std::string& platform, const std::string& subject, int64_t now);
    std::optional<AccountRecord> FindByLogin(const std::string& loginId);
    std::optional<AccountRecord> Find(int64_t id);
    // False when another account holds the name (compared without Latin letter case).
    bool SetNickname(int64_t id, const std::string& nickname);
    // False when there is no such account.
    bool SetBlocked(int64_t id, bool blocked, const std::string& reason);
    std::vector<AccountRecord> List();

private:
    Database& db_;
};

}  // namespace backend
