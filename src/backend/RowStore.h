#pragma once
// The table "character": at most one row per account, addressed by its "inDate", its values a
// JSON object of columns, with the time it was inserted ("client_date") and last written
// ("updatedAt"). Every read and write names the owning account in the SQL itself, so another
// account's row is simply not found. Writes run inside the caller's transaction.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace backend {

class Database;

struct RowRecord {
    std::string inDate;
    nlohmann::json columns;
    int64_t clientDate = 0;
    int64_t updatedAt = 0;
};

class RowStore {
public:
    explicit RowStore(Database& db);

    std::vector<RowRecord> ReadOwn(int64_t accountId);
    std::optional<RowRecord> FindOwn(int64_t accountId, const std::string& inDate);
    // The columns' JSON text of the account's own row of that "inDate", as stored.
    std::optional<std::string> FindOwnColumns(int64_t accountId, const std::string& inDate);
    // Announces the `FindOwnColumns` the transaction is about to make (see `Database::Prefetch`).
    void PrefetchOwnColumns(int64_t accountId, const std::string& inDate);
    // The new row's "inDate", or nothing when the account already has its row. `columns` is the
    // row's JSON object as text.
    std::optional<std::string> Insert(int64_t accountId, const std::string& columns, int64_t now);
    // Replaces the columns of the account's own row of that "inDate", found in the same
    // transaction (no other row is touched; the count is not read back, so a storage may send the
    // write together with the transaction's next statement).
    void Replace(int64_t accountId, const std::string& inDate, const std::string& columns, int64_t now);

private:
    Database& db_;
};

}  // namespace backend
