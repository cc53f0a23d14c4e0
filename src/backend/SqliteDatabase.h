#pragma once
// One connection to the service's SQLite file, set up for a server: write-ahead log, a busy
// timeout, foreign keys on, full sync so an answered write survives a power loss. It hands out
// cached prepared statements and runs work inside transactions; every write goes through
// `Write`, which begins IMMEDIATE so concurrent writers queue on the lock instead of failing
// half-way. Statements are used only inside `Write` or `Read`. A connection belongs to one
// thread; several connections may share the file. The connections of one process to one file
// also queue their writes on a shared mutex: SQLite's own busy wait polls with growing sleeps,
// so under eight writers an unlucky one kept losing the lock past the busy timeout, and its
// save failed.

#include "backend/SqliteStatement.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

struct sqlite3;

namespace backend {

class SqliteDatabase {
public:
    explicit SqliteDatabase(const std::filesystem::path& file);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // A prepared statement for this SQL text, prepared once per connection and rewound here.
    SqliteStatement& Statement(std::string_view sql);
    // Runs SQL without parameters (schema, transaction control).
    void Exec(const std::string& sql);
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int Changes() const;
    int64_t LastInsertId() const;

    // Runs `work` inside BEGIN IMMEDIATE ... COMMIT; an exception rolls everything back.
    template <typename Work>
    auto Write(Work&& work) {
        const std::lock_guard<std::mutex> queued(*writers_);
        return InTransaction("BEGIN IMMEDIATE", std::forward<Work>(work));
    }
    // Runs `work` inside one read transaction, so several reads see the same state.
    template <typename Work>
    auto Read(Work&& work) {
        return InTransaction("BEGIN", std::forward<Work>(work));
    }

private:
    template <typename Work>
    auto InTransaction(const std::string& begin, Work&& work) {
        Exec(begin);
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                Finish("COMMIT");
            } else {
                auto result = work();
                Finish("COMMIT");
                return result;
            }
        } catch (...) {
            Finish("ROLLBACK");
            throw;
        }
    }

    // Rewinds every cached statement, so none holds the file past the transaction's end.
    void Finish(const std::string& end);

    sqlite3* db_ = nullptr;
    std::shared_ptr<std::mutex> writers_;  // shared by this process's connections to the file
    std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> statements_;
};

}  // namespace backend
