#pragma once
// Creates the service's tables on a fresh file and leaves an existing one as it is. All tables
// are STRICT, so a value of the wrong type is refused by SQLite itself. Times are stored as
// milliseconds since the Unix epoch (UTC). It knows the table layout and nothing of the rules
// that the stores apply on top of it.

namespace backend {

class SqliteDatabase;

class BackendSchema {
public:
    static void Apply(SqliteDatabase& db);
};

}  // namespace backend
