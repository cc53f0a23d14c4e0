#include "backend/SqliteDatabase.h"

#include "backend/SqliteError.h"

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

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file) : writers_(WritersOf(file)) {
    const int rc = sqlite3_open_v2(file.string().c_str(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw SqliteError(rc, "cannot open " + file.string() + ": " + message);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    Exec("PRAGMA foreign_keys=ON");
}

SqliteDatabase::~SqliteDatabase() {
    statements_.clear();
    sqlite3_close(db_);
}

SqliteStatement& SqliteDatabase::Statement(std::string_view sql) {
    auto found = statements_.find(std::string(sql));
    if (found == statements_.end()) {
        found = statements_.emplace(std::string(sql), std::make_unique<SqliteStatement>(db_, sql)).first;
    }
    found->second->Reset();
    return *found->second;
}

void SqliteDatabase::Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error != nullptr ? error : "unknown error";
        sqlite3_free(error);
        throw SqliteError(sqlite3_extended_errcode(db_), message);
    }
}

void SqliteDatabase::Finish(const std::string& end) {
    for (auto& [sql, statement] : statements_) statement->Reset();
    Exec(end);
}

int SqliteDatabase::Changes() const { return sqlite3_changes(db_); }

int64_t SqliteDatabase::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

}  // namespace backend
