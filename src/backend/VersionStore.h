#pragma once
// The latest client version that the service announces: "version" (four numbers joined by dots)
// and "type" (a short text the client reads; "2" asks an older client to update). A fresh file
// announces "0.0.0.0" of type "1", which asks nobody to update. Writes run inside the caller's
// transaction.

#include <string>

namespace backend {

class Database;

struct LatestVersion {
    std::string version;
    std::string type;
};

class VersionStore {
public:
    explicit VersionStore(Database& db);

    LatestVersion Read();
    void Set(const LatestVersion& latest);

private:
    Database& db_;
};

}  // namespace backend
