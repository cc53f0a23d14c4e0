#include "backend/SqliteWriteGroup.h"

#include "backend/BlockingWait.h"

#include <algorithm>
#include <map>
#include <string>
#include <system_error>
#include <utility>

namespace backend {
namespace {

// Runs one statement of the group's transaction control; true when it went through.
bool Control(SqliteConnection& connection, const char* sql, std::exception_ptr& failure) {
    try {
        connection.Run(sql);
        return true;
    } catch (...) {
        failure = std::current_exception();
        return false;
    }
}

}  // namespace

std::shared_ptr<SqliteWriteGroup> SqliteWriteGroup::Of(const std::filesystem::path& file) {
    static std::mutex registryMutex;
    static std::map<std::string, std::weak_ptr<SqliteWriteGroup>> registry;
    std::error_code error;
    std::filesystem::path full = std::filesystem::weakly_canonical(file, error);
    if (error) full = std::filesystem::absolute(file);
    const std::lock_guard<std::mutex> lock(registryMutex);
    std::weak_ptr<SqliteWriteGroup>& entry = registry[full.string()];
    std::shared_ptr<SqliteWriteGroup> group = entry.lock();
    if (!group) {
        group = std::make_shared<SqliteWriteGroup>(full);
        entry = group;
    }
    return group;
}

SqliteWriteGroup::SqliteWriteGroup(std::filesystem::path file) : file_(std::move(file)) {}

SqliteWriteGroup::~SqliteWriteGroup() {
    {
        const std::lock_guard<std::mutex> lock(queueMutex_);
        ending_ = true;
    }
    arrived_.notify_one();
    if (writer_.joinable()) writer_.join();
}

size_t SqliteWriteGroup::commits() const {
    const std::lock_guard<std::mutex> lock(queueMutex_);
    return commits_;
}

size_t SqliteWriteGroup::writes() const {
    const std::lock_guard<std::mutex> lock(queueMutex_);
    return writes_;
}

size_t SqliteWriteGroup::writing() const {
    const std::lock_guard<std::mutex> lock(queueMutex_);
    return writing_;
}

size_t SqliteWriteGroup::waiting() const {
    const std::lock_guard<std::mutex> lock(queueMutex_);
    return queue_.size();
}

void SqliteWriteGroup::Run(const Work& work) {
    Pending own;
    own.work = &work;
    std::unique_lock<std::mutex> lock(queueMutex_);
    if (writing_ == 0 && queue_.empty()) {
        // Nothing is under way: this thread commits its write at once (with those that join it)
        // instead of waking the writer thread and waiting to be woken by it.
        CommitTaken({&own}, lock);
    } else {
        if (!writer_.joinable()) writer_ = std::thread([this] { Write(); });
        queue_.push_back(&own);
        if (queue_.size() == 1) arrived_.notify_one();
        // The thread's pool may give its turn to another request until the commit is done.
        const BlockingWait waiting;
        own.answered.wait(lock, [&] { return own.done; });
    }
    lock.unlock();
    if (own.failure) std::rethrow_exception(own.failure);
}

void SqliteWriteGroup::Write() {
    std::unique_lock<std::mutex> lock(queueMutex_);
    while (true) {
        arrived_.wait(lock, [&] { return ending_ || (!queue_.empty() && writing_ == 0); });
        if (queue_.empty()) return;
        // Take what has gathered while the last commit synced.
        const size_t taken = std::min(queue_.size(), kMaxWrites);
        std::vector<Pending*> group(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(taken));
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(taken));
        CommitTaken(std::move(group), lock);
    }
}

void SqliteWriteGroup::CommitTaken(std::vector<Pending*> group, std::unique_lock<std::mutex>& lock) {
    writing_ = group.size();
    lock.unlock();
    {
        const std::lock_guard<std::mutex> queued(writers_);
        Commit(group);
    }
    lock.lock();
    ++commits_;
    writes_ += group.size();
    writing_ = 0;
    for (Pending* pending : group) {
        pending->done = true;
        pending->answered.notify_one();
    }
    // The writes that queued while this commit synced are the writer thread's.
    if (!queue_.empty()) arrived_.notify_one();
}

void SqliteWriteGroup::Commit(std::vector<Pending*>& group) {
    if (!connection_) {
        try {
            connection_ = std::make_unique<SqliteConnection>(file_);
        } catch (...) {
            for (Pending* pending : group) pending->failure = std::current_exception();
            return;
        }
    }
    SqliteConnection& connection = *connection_;
    std::vector<Pending*> toRun = group;
    while (!toRun.empty()) {
        std::exception_ptr failure;
        if (!Control(connection, "BEGIN IMMEDIATE", failure)) {
            for (Pending* pending : toRun) pending->failure = failure;
            return;
        }
        std::vector<Pending*> applied;
        size_t next = 0;
        bool lost = false;
        while (!lost) {
            // Writes that arrive while the transaction is still open join it: the players
            // answered by the last commit send their next saves while this one runs.
            if (next == toRun.size() && !Join(group, toRun)) break;
            Pending* pending = toRun[next++];
            if (RunInSavepoint(connection, *pending)) {
                applied.push_back(pending);
            } else {
                lost = !connection.InTransaction();
            }
        }
        if (lost) {
            // The transaction is gone, and with it the writes applied before the one that
            // failed: they run again in a fresh one, with those still waiting.
            applied.insert(applied.end(), toRun.begin() + static_cast<std::ptrdiff_t>(next), toRun.end());
            toRun = std::move(applied);
            continue;
        }
        if (!Control(connection, "COMMIT", failure)) {
            std::exception_ptr ignored;
            if (connection.InTransaction()) Control(connection, "ROLLBACK", ignored);
            for (Pending* pending : applied) pending->failure = failure;
        }
        return;
    }
}

bool SqliteWriteGroup::Join(std::vector<Pending*>& group, std::vector<Pending*>& toRun) {
    const std::lock_guard<std::mutex> lock(queueMutex_);
    const size_t taken = std::min(queue_.size(), kMaxWrites - std::min(kMaxWrites, group.size()));
    if (taken == 0) return false;
    const auto end = queue_.begin() + static_cast<std::ptrdiff_t>(taken);
    group.insert(group.end(), queue_.begin(), end);
    toRun.insert(toRun.end(), queue_.begin(), end);
    queue_.erase(queue_.begin(), end);
    writing_ = group.size();
    return true;
}

bool SqliteWriteGroup::RunInSavepoint(SqliteConnection& connection, Pending& pending) {
    if (!Control(connection, "SAVEPOINT shared_write", pending.failure)) return false;
    try {
        (*pending.work)(connection);
        connection.Rewind();
        if (Control(connection, "RELEASE shared_write", pending.failure)) return true;
    } catch (...) {
        pending.failure = std::current_exception();
        connection.Rewind();
    }
    if (connection.InTransaction()) {
        // Only this write's statements are undone, and its savepoint goes with them; if even
        // that fails, the whole transaction is given up and the others run again.
        std::exception_ptr ignored;
        if (!Control(connection, "ROLLBACK TO shared_write", ignored) ||
            !Control(connection, "RELEASE shared_write", ignored)) {
            Control(connection, "ROLLBACK", ignored);
        }
    }
    return false;
}

}  // namespace backend
