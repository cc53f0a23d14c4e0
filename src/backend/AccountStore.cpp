#include "backend/AccountStore.h"

#include "backend/SqliteDatabase.h"
#include "backend/SqliteError.h"
#include "backend/UtcTime.h"

namespace backend {
namespace {

constexpr const char* kColumns =
    "SELECT id, login_id, password_hash, platform, nickname, in_date, blocked, block_reason, created_at "
    "FROM accounts ";

AccountRecord ReadRecord(const SqliteStatement& row) {
    AccountRecord record;
    record.id = row.Int64(0);
    record.loginId = row.OptionalText(1);
    record.passwordHash = row.OptionalText(2);
    record.platform = row.OptionalText(3);
    record.nickname = row.OptionalText(4);
    record.inDate = row.Text(5);
    record.blocked = row.Int64(6) != 0;
    record.blockReason = row.Text(7);
    record.createdAt = row.Int64(8);
    return record;
}

}  // namespace

AccountStore::AccountStore(SqliteDatabase& db) : db_(db) {}

std::optional<int64_t> AccountStore::CreatePasswordAccount(const std::string& loginId, const std::string& passwordHash,
                                                           int64_t now) {
    auto& insert =
        db_.Statement("INSERT INTO accounts (login_id, password_hash, in_date, created_at) VALUES (?1, ?2, ?3, ?4)");
    insert.Bind(1, loginId).Bind(2, passwordHash).Bind(3, UtcTime::NewInDate(now)).Bind(4, now);
    try {
        insert.Run();
    } catch (const SqliteError& error) {
        if (error.IsUniqueViolation()) return std::nullopt;
        throw;
    }
    return db_.LastInsertId();
}

AccountRecord AccountStore::FindOrCreatePlatformAccount(const std::string& platform, const std::string& subject,
                                                        int64_t now) {
    db_.Statement(
           "INSERT INTO accounts (platform, platform_subject, in_date, created_at) VALUES (?1, ?2, ?3, ?4) "
           "ON CONFLICT (platform, platform_subject) DO NOTHING")
        .Bind(1, platform)
        .Bind(2, subject)
        .Bind(3, UtcTime::NewInDate(now))
        .Bind(4, now)
        .Run();
    auto& select = db_.Statement(std::string(kColumns) + "WHERE platform = ?1 AND platform_subject = ?2");
    select.Bind(1, platform).Bind(2, subject);
    select.Step();
    return ReadRecord(select);
}

std::optional<AccountRecord> AccountStore::FindByLogin(const std::string& loginId) {
    auto& select = db_.Statement(std::string(kColumns) + "WHERE login_id = ?1");
    select.Bind(1, loginId);
    if (!select.Step()) return std::nullopt;
    return ReadRecord(select);
}

std::optional<AccountRecord> AccountStore::Find(int64_t id) {
    auto& select = db_.Statement(std::string(kColumns) + "WHERE id = ?1");
    select.Bind(1, id);
    if (!select.Step()) return std::nullopt;
    return ReadRecord(select);
}

bool AccountStore::SetNickname(int64_t id, const std::string& nickname) {
    auto& update = db_.Statement("UPDATE accounts SET nickname = ?1 WHERE id = ?2");
    update.Bind(1, nickname).Bind(2, id);
    try {
        update.Run();
    } catch (const SqliteError& error) {
        if (error.IsUniqueViolation()) return false;
        throw;
    }
    return true;
}

bool AccountStore::SetBlocked(int64_t id, bool blocked, const std::string& reason) {
    db_.Statement("UPDATE accounts SET blocked = ?1, block_reason = ?2 WHERE id = ?3")
        .Bind(1, int64_t{blocked ? 1 : 0})
        .BindOptional(2, blocked ? std::optional<std::string>(reason) : std::nullopt)
        .Bind(3, id)
        .Run();
    return db_.Changes() == 1;
}

std::vector<AccountRecord> AccountStore::List() {
    auto& select = db_.Statement(std::string(kColumns) + "ORDER BY id");
    std::vector<AccountRecord> accounts;
    while (select.Step()) accounts.push_back(ReadRecord(select));
    return accounts;
}

}  // namespace backend
