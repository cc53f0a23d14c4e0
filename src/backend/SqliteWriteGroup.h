#pragma once
// The writers of one process to one SQLite file. Plain writes queue on its mutex before they
// begin (SQLite's own busy wait polls with growing sleeps, and under eight writers an unlucky
// one kept losing the lock past the busy timeout). Shared writes go further: the group's own
// writer thread runs in one transaction, on the group's own connection, every shared write that
// arrived while it committed the last ones and every one that arrives before this transaction
// commits (up to kMaxWrites), each inside a savepoint of its own, so each stays all or nothing
// by itself while one commit (one sync to the disk) makes them all durable. The writer goes
// straight on to the next writes once a commit is done, so no thread has to wake up to lead the
// next commit, and only the threads whose writes were committed are woken; a write that finds
// nothing under way is committed at once on its own thread. Every one is answered only after
// that commit, and a thread waiting for it lets its pool give its turn to another request
// meanwhile (`BlockingWait`). A write that fails rolls back to its savepoint and fails
// alone; when SQLite ends the whole transaction (a full disk, an I/O error) the others run again
// in a fresh one; when the commit fails, every write of the group fails. It does not judge the
// work it runs; several processes on one file are not its business.

#include "backend/SqliteConnection.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace backend {

class SqliteWriteGroup {
public:
    static constexpr size_t kMaxWrites = 32;  // shared writes committed together at most

    using Work = std::function<void(SqliteConnection& connection)>;

    // The group of this file (by its full path), shared by the process's connections to it.
    static std::shared_ptr<SqliteWriteGroup> Of(const std::filesystem::path& file);

    explicit SqliteWriteGroup(std::filesystem::path file);
    ~SqliteWriteGroup();
    SqliteWriteGroup(const SqliteWriteGroup&) = delete;
    SqliteWriteGroup& operator=(const SqliteWriteGroup&) = delete;

    // Plain writes of this process's connections lock this before they begin.
    std::mutex& writers() { return writers_; }

    // Runs `work` on the group's connection (on the group's writer thread, or on the calling
    // one when nothing else is under way) inside a transaction it may share with other
    // threads' shared writes; returns once that transaction is
    // committed, or rethrows what `work` threw (then nothing of it is stored) or why the commit
    // failed.
    void Run(const Work& work);

    // Commits since the group was made, the shared writes they held, the shared writes of the
    // commit under way, and the shared writes queued for the next commit now.
    size_t commits() const;
    size_t writes() const;
    size_t writing() const;
    size_t waiting() const;

private:
    struct Pending {
        const Work* work = nullptr;
        std::exception_ptr failure;
        bool done = false;
        std::condition_variable answered;  // told once `done` is set
    };

    // The writer thread: commits what has gathered, then the next, until the group ends.
    void Write();
    // Commits `group`, taken off the queue, and answers its writes; `lock` holds queueMutex_
    // before and after, not meanwhile.
    void CommitTaken(std::vector<Pending*> group, std::unique_lock<std::mutex>& lock);

    // Runs `group` in one transaction (or, after losing one, in as many as it takes), and the
    // writes that join it before the commit.
    void Commit(std::vector<Pending*>& group);
    // Moves the writes queued meanwhile into `group` and `toRun`, as far as the group has room;
    // false when there were none.
    bool Join(std::vector<Pending*>& group, std::vector<Pending*>& toRun);
    // Runs one write inside a savepoint; false (its failure kept) when it was undone.
    static bool RunInSavepoint(SqliteConnection& connection, Pending& pending);

    std::filesystem::path file_;
    std::mutex writers_;
    std::unique_ptr<SqliteConnection> connection_;  // opened by the writer thread, under writers_

    mutable std::mutex queueMutex_;
    std::condition_variable arrived_;  // told when the queue gains a write or the group ends
    std::vector<Pending*> queue_;
    bool ending_ = false;
    size_t commits_ = 0;
    size_t writes_ = 0;
    size_t writing_ = 0;
    std::thread writer_;  // started by the first shared write that has to queue
};

}  // namespace backend
