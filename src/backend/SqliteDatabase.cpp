#include "backend/SqliteDatabase.h"

#include "backend/DatabaseError.h"

#include <sqlite3.h>

#include <map>
#include <system_error>

namespace backend {
namespace {

constexpr int kBusyTimeoutMs = 5000;  // milliseconds a writer waits for the file lock

// The write queue of each file this process has open, by the file's full path.
std::shared_ptr<std::mutex> WritersOf(const std::filesystem::path& file) {
    static std::mutex registryMutex;
    static std::map<std::string, std::weak_ptr<std::mutex>> registry;
    std::error_code error;
    std::filesystem::path full = std::filesystem::weakly_canonical(file, error);
    if (error) full = std::filesystem::absolute(file);
    const std::lock_guard<std::mutex> lock(registryMutex);
    std::weak_ptr<std::mutex>& entry = registry[full.string()];
    std::shared_ptr<std::mutex> writers = entry.lock();
    if (!writers) {
        writers = std::make_shared<std::mutex>();
        entry = writers;
    }
    return writers;
}

}  // namespace

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file) : file_(file), writers_(WritersOf(file)) {
    const int rc = sqlite3_open_v2(file.string().c_str(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw DatabaseError(DatabaseError::Kind::Other, "cannot open " + file.string() + ": " + message);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Switching a fresh file to the write-ahead log takes its lock without waiting on the busy
    // timeout, so this process's connections opening the same fresh file at once take turns.
    const std::lock_guard<std::mutex> queued(*writers_);
    ExecuteScript("PRAGMA journal_mode=WAL");
    ExecuteScript("PRAGMA synchronous=FULL");
    ExecuteScript("PRAGMA foreign_keys=ON");
}

SqliteDatabase::~SqliteDatabase() {
    statements_.clear();
    sqlite3_close(db_);
}

SqliteStatement& SqliteDatabase::Prepared(std::string_view sql, const std::vector<SqlValue>& parameters) {
    auto found = statements_.find(std::string(sql));
    if (found == statements_.end()) {
        found = statements_.emplace(std::string(sql), std::make_unique<SqliteStatement>(db_, sql)).first;
    }
    SqliteStatement& statement = *found->second;
    statement.Reset();
    for (size_t i = 0; i < parameters.size(); ++i) statement.Bind(static_cast<int>(i) + 1, parameters[i]);
    return statement;
}

SqlRows SqliteDatabase::Query(std::string_view sql, const std::vector<SqlValue>& parameters) {
    SqliteStatement& statement = Prepared(sql, parameters);
    SqlRows rows(statement.ColumnCount());
    while (statement.Step()) rows.Append(statement.Cells());
    return rows;
}

int64_t SqliteDatabase::Execute(std::string_view sql, const std::vector<SqlValue>& parameters) {
    Prepared(sql, parameters).Run();
    return sqlite3_changes(db_);
}

void SqliteDatabase::ExecuteScript(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error != nullptr ? error : "unknown error";
        sqlite3_free(error);
        throw SqliteStatement::ErrorOf(sqlite3_extended_errcode(db_), message);
    }
}

void SqliteDatabase::RunTransaction(Access access, const std::function<void()>& work) {
    std::unique_lock<std::mutex> queued(*writers_, std::defer_lock);
    if (access == Access::Write) queued.lock();
    ExecuteScript(access == Access::Write ? "BEGIN IMMEDIATE" : "BEGIN");
    try {
        work();
        Finish("COMMIT");
    } catch (...) {
        Finish("ROLLBACK");
        throw;
    }
}

void SqliteDatabase::Finish(const std::string& end) {
    for (auto& [sql, statement] : statements_) statement->Reset();
    ExecuteScript(end);
}

}  // namespace backend
