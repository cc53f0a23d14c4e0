#pragma once
// One open SQLite connection to the service's file, set up for a server: write-ahead log, a
// busy timeout, foreign keys on, full sync so a committed write survives a power loss, and the
// savepoints' undo pages kept in memory (they are needed only until their transaction ends, so
// they never have to reach a temporary file). It prepares each statement once and keeps it for
// the connection's life, transaction control included, and runs statements and scripts; it knows nothing of transactions' policy (which lock to queue on, when to commit),
// which belongs to `SqliteDatabase` and `SqliteWriteGroup`. It may be used by one thread at a
// time, not necessarily always the same one.

#include "backend/SqlRows.h"
#include "backend/SqliteStatement.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace backend {

class SqliteConnection {
public:
    explicit SqliteConnection(const std::filesystem::path& file);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    SqlRows Query(std::string_view sql, const std::vector<SqlValue>& parameters);
    int64_t Execute(std::string_view sql, const std::vector<SqlValue>& parameters);
    void ExecuteScript(const std::string& sql);
    // Runs one statement without parameters, prepared once (BEGIN, COMMIT, SAVEPOINT …).
    void Run(std::string_view sql);
    // Rewinds every cached statement still under way, so none holds the file past a
    // transaction's end.
    void Rewind();
    // True while a transaction is open: SQLite ends one by itself after some failures (a full
    // disk, an I/O error), and the work done in it is then gone.
    bool InTransaction() const;

private:
    // The cached statement for this SQL text, rewound and bound to `parameters`.
    SqliteStatement& Prepared(std::string_view sql, const std::vector<SqlValue>& parameters);

    // Looks statements up by the SQL text as given, without copying it into a key first.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<SqliteStatement>, TextHash, std::equal_to<>> statements_;
};

}  // namespace backend
