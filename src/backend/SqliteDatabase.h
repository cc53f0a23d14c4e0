#pragma once
// The service's storage on one SQLite file, set up for a server: write-ahead log, a busy
// timeout, foreign keys on, full sync so an answered write survives a power loss. It prepares
// each statement once per connection and runs work inside transactions; every write begins
// IMMEDIATE so concurrent writers queue on the lock instead of failing half-way. A connection
// belongs to one thread; several connections may share the file. The connections of one process
// to one file also queue their writes on a shared mutex: SQLite's own busy wait polls with
// growing sleeps, so under eight writers an unlucky one kept losing the lock past the busy
// timeout, and its save failed. Several processes on one file are not its business: a service
// that runs as several instances uses `PostgresDatabase`.

#include "backend/Database.h"
#include "backend/SqliteStatement.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;

namespace backend {

class SqliteDatabase : public Database {
public:
    explicit SqliteDatabase(const std::filesystem::path& file);
    ~SqliteDatabase() override;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    Dialect dialect() const override { return Dialect::Sqlite; }
    SqlRows Query(std::string_view sql, const std::vector<SqlValue>& parameters = {}) override;
    int64_t Execute(std::string_view sql, const std::vector<SqlValue>& parameters = {}) override;
    void ExecuteScript(const std::string& sql) override;

    const std::filesystem::path& file() const { return file_; }

protected:
    void RunTransaction(Access access, const std::function<void()>& work) override;

private:
    // The cached statement for this SQL text, rewound and bound to `parameters`.
    SqliteStatement& Prepared(std::string_view sql, const std::vector<SqlValue>& parameters);
    // Rewinds every cached statement, so none holds the file past the transaction's end.
    void Finish(const std::string& end);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::shared_ptr<std::mutex> writers_;  // shared by this process's connections to the file
    std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> statements_;
};

}  // namespace backend
