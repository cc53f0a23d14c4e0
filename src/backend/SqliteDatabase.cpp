#include "backend/SqliteDatabase.h"

#include <mutex>

namespace backend {

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file) : file_(file), group_(SqliteWriteGroup::Of(file)) {
    // Switching a fresh file to the write-ahead log takes its lock without waiting on the busy
    // timeout, so this process's connections opening the same fresh file at once take turns.
    const std::lock_guard<std::mutex> queued(group_->writers());
    own_ = std::make_unique<SqliteConnection>(file);
    current_ = own_.get();
}

SqlRows SqliteDatabase::Query(std::string_view sql, const std::vector<SqlValue>& parameters) {
    return current_->Query(sql, parameters);
}

int64_t SqliteDatabase::Execute(std::string_view sql, const std::vector<SqlValue>& parameters) {
    return current_->Execute(sql, parameters);
}

void SqliteDatabase::ExecuteScript(const std::string& sql) { current_->ExecuteScript(sql); }

void SqliteDatabase::RunTransaction(Access access, const std::function<void()>& work) {
    if (access == Access::SharedWrite) {
        group_->Run([&](SqliteConnection& connection) {
            current_ = &connection;
            try {
                work();
            } catch (...) {
                current_ = own_.get();
                throw;
            }
            current_ = own_.get();
        });
        return;
    }
    std::unique_lock<std::mutex> queued(group_->writers(), std::defer_lock);
    if (access == Access::Write) queued.lock();
    own_->Run(access == Access::Write ? "BEGIN IMMEDIATE" : "BEGIN");
    try {
        work();
        own_->Rewind();
        own_->Run("COMMIT");
    } catch (...) {
        own_->Rewind();
        own_->Run("ROLLBACK");
        throw;
    }
}

}  // namespace backend
