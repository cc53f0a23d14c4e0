/*
 * Only extended result codes tell key clashes apart; a plain SQLITE_CONSTRAINT does not count as
 * one.
 */
#include "backend/SqliteError.h"

#include <sqlite3.h>

namespace backend {

SqliteError::SqliteError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}

bool SqliteError::IsUniqueViolation() const {
    return code_ == SQLITE_CONSTRAINT_UNIQUE || code_ == SQLITE_CONSTRAINT_PRIMARYKEY;
}

}  // namespace backend
