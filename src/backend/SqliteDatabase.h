#pragma once
// The service's storage on one SQLite file (see `SqliteConnection` for how each connection is
// set up). It runs work inside transactions; every write begins IMMEDIATE so concurrent writers
// queue on the lock instead of failing half-way, and the connections of one process to one file
// queue their writes on the file's `SqliteWriteGroup` first. A shared write runs in a
// transaction that the group may share with other connections' shared writes of the moment, so
// several players' saves cost one sync to the disk. A connection belongs to one thread; several
// connections may share the file. Several processes on one file are not its business: a service
// that runs as several instances uses `PostgresDatabase`.

#include "backend/Database.h"
#include "backend/SqliteConnection.h"
#include "backend/SqliteWriteGroup.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace backend {

class SqliteDatabase : public Database {
public:
    explicit SqliteDatabase(const std::filesystem::path& file);
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    Dialect dialect() const override { return Dialect::Sqlite; }
    SqlRows Query(std::string_view sql, const std::vector<SqlValue>& parameters = {}) override;
    int64_t Execute(std::string_view sql, const std::vector<SqlValue>& parameters = {}) override;
    void ExecuteScript(const std::string& sql) override;

    const std::filesystem::path& file() const { return file_; }
    // The writers of this process to the file.
    SqliteWriteGroup& writeGroup() { return *group_; }

protected:
    void RunTransaction(Access access, const std::function<void()>& work) override;

private:
    std::filesystem::path file_;
    std::shared_ptr<SqliteWriteGroup> group_;  // shared by this process's connections to the file
    std::unique_ptr<SqliteConnection> own_;
    // Where statements go: this connection's own, or the group's while a shared write runs.
    SqliteConnection* current_ = nullptr;
};

}  // namespace backend
