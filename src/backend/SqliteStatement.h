#pragma once
// One prepared SQLite statement of a `SqliteConnection`: bind parameters by position (1-based),
// step through result rows and read each row's cells. Every value reaches SQL through a bind,
// never through the statement's text. It owns the sqlite3_stmt; the connection must outlive it.

#include "backend/DatabaseError.h"
#include "backend/SqlRows.h"

#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace backend {

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // The error for an extended SQLite result code: unique-key clashes are told apart.
    static DatabaseError ErrorOf(int code, const std::string& message);

    void Bind(int index, const SqlValue& value);
    // Steps once; true while a result row is available. Throws DatabaseError on failure.
    bool Step();
    // Steps to completion, for statements that return no rows.
    void Run();
    // Clears bindings and rewinds, ready for the next use.
    void Reset();
    // True while stepped and neither run to its end nor reset: it may still hold the file.
    bool Busy() const;

    int ColumnCount() const;
    // The cells of the current row: integers, texts, bytes or nulls as stored.
    std::vector<SqlValue> Cells() const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace backend
