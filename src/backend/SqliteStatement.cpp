/*
 * Wraps one sqlite3_stmt through its cycle of Reset, Bind, Step and Cells. Failures become
 * DatabaseError through ErrorOf, which sorts key clashes from the rest. Cells reads the row that
 * the last Step reached, so it belongs after a Step that returned true and before the next Step or
 * Reset.
 */
#include "backend/SqliteStatement.h"

#include <sqlite3.h>

namespace backend {
namespace {

void Check(sqlite3* db, int rc) {
    // The code and message are the connection's latest, so no other call on it may come between
    // the failure and this check.
    if (rc != SQLITE_OK) throw SqliteStatement::ErrorOf(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

}  // namespace

DatabaseError SqliteStatement::ErrorOf(int code, const std::string& message) {
    const bool unique = code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY;
    return DatabaseError(unique ? DatabaseError::Kind::UniqueViolation : DatabaseError::Kind::Other, message);
}

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    Check(db_, sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr));
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::Bind(int index, const SqlValue& value) {
    if (const auto* number = std::get_if<int64_t>(&value)) {
        Check(db_, sqlite3_bind_int64(stmt_, index, *number));
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's value need not outlive the
        // call.
        Check(db_, sqlite3_bind_text(stmt_, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT));
    } else if (const auto* bytes = std::get_if<SqlBlob>(&value)) {
        Check(db_, sqlite3_bind_blob(stmt_, index, bytes->data(), static_cast<int>(bytes->size()), SQLITE_TRANSIENT));
    } else {
        Check(db_, sqlite3_bind_null(stmt_, index));
    }
}

bool SqliteStatement::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Both are taken before the reset, since later calls on the connection may overwrite the
    // message. The reset then keeps the failed statement from staying under way.
    const int code = sqlite3_extended_errcode(db_);
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(stmt_);
    throw ErrorOf(code, message);
}

void SqliteStatement::Run() {
    while (Step()) {
    }
}

void SqliteStatement::Reset() {
    // The result is ignored because it only repeats the last step's failure, which Step has
    // already thrown.
    sqlite3_reset(stmt_);
    // sqlite3_reset keeps the bindings, so without this a parameter left unbound would reuse its
    // previous value.
    sqlite3_clear_bindings(stmt_);
}

bool SqliteStatement::Busy() const { return sqlite3_stmt_busy(stmt_) != 0; }

int SqliteStatement::ColumnCount() const { return sqlite3_column_count(stmt_); }

std::vector<SqlValue> SqliteStatement::Cells() const {
    std::vector<SqlValue> cells;
    const int columns = ColumnCount();
    cells.reserve(static_cast<size_t>(columns));
    for (int column = 0; column < columns; ++column) {
        switch (sqlite3_column_type(stmt_, column)) {
            case SQLITE_INTEGER: cells.emplace_back(int64_t{sqlite3_column_int64(stmt_, column)}); break;
            case SQLITE_BLOB: {
                const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, column));
                // A zero-length blob comes back as a null pointer with 0 bytes, which gives an
                // empty SqlBlob.
                cells.emplace_back(SqlBlob(bytes, bytes + sqlite3_column_bytes(stmt_, column)));
                break;
            }
            case SQLITE_NULL: cells.emplace_back(std::monostate{}); break;
            default: {
                // Floating-point cells land here too and are converted to text. The text is
                // fetched before its length, because the conversion settles the byte count.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
                cells.emplace_back(std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))));
                break;
            }
        }
    }
    return cells;
}

}  // namespace backend
