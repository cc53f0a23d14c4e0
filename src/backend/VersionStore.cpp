/*
 * Reads and overwrites the row with id 1 in latest_version.
 */
#include "backend/VersionStore.h"

#include "backend/Database.h"

namespace backend {

VersionStore::VersionStore(Database& db) : db_(db) {}

LatestVersion VersionStore::Read() {
    const SqlRows rows = db_.Query("SELECT version, type FROM latest_version WHERE id = 1");
    return {rows.Text(0, 0), rows.Text(0, 1)};
}

void VersionStore::Set(const LatestVersion& latest) {
    // An UPDATE adds no row, so row 1 must already exist.
    db_.Execute("UPDATE latest_version SET version = ?1, type = ?2 WHERE id = 1", {latest.version, latest.type});
}

}  // namespace backend
