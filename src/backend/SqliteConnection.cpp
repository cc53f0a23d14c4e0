#include "backend/SqliteConnection.h"

#include "backend/DatabaseError.h"

#include <sqlite3.h>

namespace backend {
namespace {

constexpr int kBusyTimeoutMs = 5000;  // milliseconds a writer waits for the file lock

}  // namespace

SqliteConnection::SqliteConnection(const std::filesystem::path& file) {
    const int rc = sqlite3_open_v2(file.string().c_str(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw DatabaseError(DatabaseError::Kind::Other, "cannot open " + file.string() + ": " + message);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    try {
        ExecuteScript("PRAGMA journal_mode=WAL");
        ExecuteScript("PRAGMA synchronous=FULL");
        ExecuteScript("PRAGMA foreign_keys=ON");
        // A savepoint keeps the pages it changed for its undo; past 64 KiB SQLite would spill
        // them to a temporary file, and a group of saves passes that in every commit.
        ExecuteScript("PRAGMA temp_store=MEMORY");
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

SqliteConnection::~SqliteConnection() {
    statements_.clear();
    sqlite3_close(db_);
}

SqliteStatement& SqliteConnection::Prepared(std::string_view sql, const std::vector<SqlValue>& parameters) {
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        found = statements_.emplace(std::string(sql), std::make_unique<SqliteStatement>(db_, sql)).first;
    }
    SqliteStatement& statement = *found->second;
    statement.Reset();
    for (size_t i = 0; i < parameters.size(); ++i) statement.Bind(static_cast<int>(i) + 1, parameters[i]);
    return statement;
}

SqlRows SqliteConnection::Query(std::string_view sql, const std::vector<SqlValue>& parameters) {
    SqliteStatement& statement = Prepared(sql, parameters);
    SqlRows rows(statement.ColumnCount());
    while (statement.Step()) rows.Append(statement.Cells());
    return rows;
}

int64_t SqliteConnection::Execute(std::string_view sql, const std::vector<SqlValue>& parameters) {
    Prepared(sql, parameters).Run();
    return sqlite3_changes(db_);
}

void SqliteConnection::ExecuteScript(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error != nullptr ? error : "unknown error";
        sqlite3_free(error);
        throw SqliteStatement::ErrorOf(sqlite3_extended_errcode(db_), message);
    }
}

void SqliteConnection::Run(std::string_view sql) { Prepared(sql, {}).Run(); }

void SqliteConnection::Rewind() {
    // Only a statement still under way holds the file; the others are rewound (and their
    // bindings cleared) before their next use anyway.
    for (auto& [sql, statement] : statements_) {
        if (statement->Busy()) statement->Reset();
    }
}

bool SqliteConnection::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

}  // namespace backend
