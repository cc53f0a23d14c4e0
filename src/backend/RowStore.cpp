#include "backend/RowStore.h"

#include "backend/SqliteDatabase.h"
#include "backend/SqliteError.h"
#include "backend/UtcTime.h"

namespace backend {
namespace {

RowRecord ReadRecord(const SqliteStatement& row) {
    return {row.Text(0), nlohmann::json::parse(row.Text(1)), row.Int64(2), row.Int64(3)};
}

}  // namespace

RowStore::RowStore(SqliteDatabase& db) : db_(db) {}

std::vector<RowRecord> RowStore::ReadOwn(int64_t accountId) {
    auto& select = db_.Statement(
        "SELECT in_date, columns, client_date, updated_at FROM character_rows WHERE account_id = ?1 ORDER BY in_date");
    select.Bind(1, accountId);
    std::vector<RowRecord> rows;
    while (select.Step()) rows.push_back(ReadRecord(select));
    return rows;
}

std::optional<RowRecord> RowStore::FindOwn(int64_t accountId, const std::string& inDate) {
    auto& select = db_.Statement(
        "SELECT in_date, columns, client_date, updated_at FROM character_rows WHERE in_date = ?1 AND account_id = ?2");
    select.Bind(1, inDate).Bind(2, accountId);
    if (!select.Step()) return std::nullopt;
    return ReadRecord(select);
}

std::optional<std::string> RowStore::Insert(int64_t accountId, const nlohmann::json& columns, int64_t now) {
    const std::string inDate = UtcTime::NewInDate(now);
    auto& insert = db_.Statement(
        "INSERT INTO character_rows (in_date, account_id, columns, client_date, updated_at) "
        "VALUES (?1, ?2, ?3, ?4, ?4)");
    insert.Bind(1, inDate).Bind(2, accountId).Bind(3, columns.dump()).Bind(4, now);
    try {
        insert.Run();
    } catch (const SqliteError& error) {
        if (error.IsUniqueViolation()) return std::nullopt;
        throw;
    }
    return inDate;
}

bool RowStore::Replace(int64_t accountId, const std::string& inDate, const nlohmann::json& columns, int64_t now) {
    db_.Statement("UPDATE character_rows SET columns = ?1, updated_at = ?2 WHERE in_date = ?3 AND account_id = ?4")
        .Bind(1, columns.dump())
        .Bind(2, now)
        .Bind(3, inDate)
        .Bind(4, accountId)
        .Run();
    return db_.Changes() == 1;
}

}  // namespace backend
