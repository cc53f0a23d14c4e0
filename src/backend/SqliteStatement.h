#pragma once
// One prepared SQLite statement: bind parameters by position (1-based), step through result rows
// and read columns. Every value reaches SQL through a bind, never through the statement's text.
// It owns the sqlite3_stmt; the connection (`SqliteDatabase`) must outlive it.

#include <cstdint>
#include <optional>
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

    SqliteStatement& Bind(int index, int64_t value);
    SqliteStatement& Bind(int index, std::string_view text);
    SqliteStatement& BindOptional(int index, const std::optional<std::string>& text);
    SqliteStatement& BindBlob(int index, const std::vector<unsigned char>& bytes);
    SqliteStatement& BindNull(int index);

    // Steps once; true while a result row is available. Throws SqliteError on failure.
    bool Step();
    // Steps to completion, for statements that return no rows.
    void Run();
    // Clears bindings and rewinds, ready for the next use.
    void Reset();

    int64_t Int64(int column) const;
    std::string Text(int column) const;
    std::optional<std::string> OptionalText(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace backend
