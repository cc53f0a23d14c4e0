#pragma once
// Creates the service's tables on a fresh file and leaves an existing one as it is; it stamps the
// file with the service's application id and schema version and refuses a file that another
// program made (tables and no stamp of ours), so nothing is written into it. All tables
// are STRICT, so a value of the wrong type is refused by SQLite itself. Times are stored as
// milliseconds since the Unix epoch (UTC). It knows the table layout and nothing of the rules
// that the stores apply on top of it.

#include <filesystem>

namespace backend {

class SqliteDatabase;

class BackendSchema {
public:
    // Throws std::runtime_error naming `file` when the file is not the service's database.
    static void Apply(SqliteDatabase& db, const std::filesystem::path& file);
};

}  // namespace backend
