#include "backend/VersionStore.h"

#include "backend/SqliteDatabase.h"

namespace backend {

VersionStore::VersionStore(SqliteDatabase& db) : db_(db) {}

LatestVersion VersionStore::Read() {
    auto& select = db_.Statement("SELECT version, type FROM latest_version WHERE id = 1");
    select.Step();
    return {select.Text(0), select.Text(1)};
}

void VersionStore::Set(const LatestVersion& latest) {
    db_.Statement("UPDATE latest_version SET version = ?1, type = ?2 WHERE id = 1")
        .Bind(1, latest.version)
        .Bind(2, latest.type)
        .Run();
}

}  // namespace backend
