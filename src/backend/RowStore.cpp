/*
 * Runs the SQL for `character_rows` and turns its results into `RowRecord`s or raw column text.
 * The lookups and `Replace` first drop an "inDate" that cannot name a row, then bind it together
 * with the account. A save can announce its lookup with `PrefetchOwnColumns`, read with
 * `FindOwnColumns` and write with `Replace`.
 */
#include "backend/RowStore.h"

#include "backend/Database.h"
#include "backend/DatabaseError.h"
#include "backend/UtcTime.h"

namespace backend {
namespace {

// Reads by position, so each SELECT passed here must list in_date, columns, client_date and
// updated_at in this order. Stored text that is not JSON makes the parse throw.
RowRecord ReadRecord(const SqlRows& rows, size_t row) {
    return {rows.Text(row, 0), nlohmann::json::parse(rows.Text(row, 1)), rows.Int64(row, 2), rows.Int64(row, 3)};
}

// No "inDate" holds a zero byte, and PostgreSQL's texts cannot hold one at all: such a request
// names no row on either storage.
bool CanNameARow(const std::string& inDate) { return inDate.find('\0') == std::string::npos; }

constexpr const char* kFindOwn =
    "SELECT in_date, columns, client_date, updated_at FROM character_rows WHERE in_date = ?1 AND account_id = ?2";
constexpr const char* kFindOwnColumns = "SELECT columns FROM character_rows WHERE in_date = ?1 AND account_id = ?2";

}  // namespace

RowStore::RowStore(Database& db) : db_(db) {}

std::vector<RowRecord> RowStore::ReadOwn(int64_t accountId) {
    const SqlRows rows = db_.Query(
        "SELECT in_date, columns, client_date, updated_at FROM character_rows WHERE account_id = ?1 ORDER BY in_date",
        {accountId});
    std::vector<RowRecord> records;
    for (size_t row = 0; row < rows.size(); ++row) records.push_back(ReadRecord(rows, row));
    return records;
}

std::optional<RowRecord> RowStore::FindOwn(int64_t accountId, const std::string& inDate) {
    if (!CanNameARow(inDate)) return std::nullopt;
    const SqlRows rows = db_.Query(kFindOwn, {inDate, accountId});
    if (rows.empty()) return std::nullopt;
    return ReadRecord(rows, 0);
}

std::optional<std::string> RowStore::FindOwnColumns(int64_t accountId, const std::string& inDate) {
    if (!CanNameARow(inDate)) return std::nullopt;
    const SqlRows rows = db_.Query(kFindOwnColumns, {inDate, accountId});
    if (rows.empty()) return std::nullopt;
    return rows.Text(0, 0);
}

// Uses the same statement text and arguments as `FindOwnColumns`; change the two together, or the
// announcement no longer matches the read.
void RowStore::PrefetchOwnColumns(int64_t accountId, const std::string& inDate) {
    if (CanNameARow(inDate)) db_.Prefetch(kFindOwnColumns, {inDate, accountId});
}

std::optional<std::string> RowStore::Insert(int64_t accountId, const std::string& columns, int64_t now) {
    const std::string inDate = UtcTime::NewInDate(now);
    try {
        // `now` is bound once as ?4 and fills both times, so a new row starts with equal insert
        // and update times.
        db_.Execute(
            "INSERT INTO character_rows (in_date, account_id, columns, client_date, updated_at) "
            "VALUES (?1, ?2, ?3, ?4, ?4)",
            {inDate, accountId, columns, now});
    } catch (const DatabaseError& error) {
        // A unique clash becomes an empty result for the caller to handle; other database errors
        // pass on.
        if (error.IsUniqueViolation()) return std::nullopt;
        throw;
    }
    return inDate;
}

void RowStore::Replace(int64_t accountId, const std::string& inDate, const std::string& columns, int64_t now) {
    // No row can match such a name, so there is nothing to update.
    if (!CanNameARow(inDate)) return;
    db_.ExecuteDeferred("UPDATE character_rows SET columns = ?1, updated_at = ?2 WHERE in_date = ?3 AND account_id = ?4",
                        {columns, now, inDate, accountId});
}

}  // namespace backend
