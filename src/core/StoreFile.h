#pragma once
// The SQLite file behind one key-value store: opens and checks it, moves a damaged file aside
// (never deleting or overwriting anything) and starts a fresh one, reads every entry once at
// opening, and writes a batch of changes in one transaction. It does not keep the entries: the
// store's in-memory map is what the game reads. Only a file SQLite finds to be no database or
// corrupt, or one that fails the game's own checks, counts as damaged. A sound file that cannot
// be written now (full disk, read-only file or folder, I/O error) is kept where it is: its entries
// are read without writing, and the file is opened for writing again, at most once per retry
// interval, when the next batch is written. When no usable file can be had it stays closed and
// the store lives in memory only; recoveryNotice() then holds the message for the player.
//
// Durability: the file runs in write-ahead-log mode with synchronous=FULL. A commit appends the
// changed pages to the log and syncs it once; the main file is only rewritten by checkpoints,
// which copy pages that are already safe in the log and start the log over only after the
// main file is synced. Killing the process at any instant therefore leaves either the last commit or the
// one before it, never a torn file, and with FULL even a power cut keeps every commit that
// returned. A rollback journal with FULL gives the same guarantee but costs two syncs of two
// files per commit and a file deletion. The log and its index ("-wal", "-shm") belong to the
// file: they are moved aside with it, so a stale log is never replayed into a fresh file.
//
// Doubles are written as their 64-bit pattern in an integer column, so every double, -0.0,
// infinities and NaN included, reads back bit for bit (SQLite's REAL would turn NaN into NULL).

#include "core/StoreRead.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class StoreFile {
public:
    // Gives the time used to name a damaged file that is moved aside.
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    using Entries = std::vector<std::pair<std::string, StoreValue>>;
    // What the player is told when the file is kept but cannot be written.
    static constexpr const char* kCannotWriteNotice = "저장 공간이 부족하여 진행 상황을 저장하지 못했습니다";

    // No file at all: the store is memory-only by choice and has no notice.
    StoreFile();
    // Opens the file, creating it and its folder when absent. Never throws: every failure ends in
    // a working fresh file or a closed (memory-only) one, logged and noticed.
    StoreFile(std::filesystem::path path, Clock clock);
    ~StoreFile();
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    // True while the store has a file: open now, or kept until it can be written again.
    bool isOpen() const { return db_ != nullptr || waitingToWrite_; }
    // True while the file is kept but cannot be written; the next Begin tries to reopen it.
    bool waitingToWrite() const { return waitingToWrite_; }
    const std::filesystem::path& path() const { return path_; }
    const std::optional<std::string>& recoveryNotice() const { return recoveryNotice_; }

    // The entries found at opening; empty after the first call.
    Entries TakeLoadedEntries();

    // One transaction: Begin, then Put and Erase per changed key, then Commit. A failing step
    // logs why and returns false; the caller then calls Rollback and the file keeps its last
    // commit. After a failure that says the file cannot be written, Rollback also closes the
    // connection, and a later Begin reopens the file once the retry interval has passed.
    bool Begin();
    bool Put(std::string_view key, const StoreValue& value);
    bool Erase(std::string_view key);
    bool Commit();
    void Rollback();

private:
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

    struct Attempt {
        // Unavailable: the file may be sound but cannot be used now (locked by another process,
        // out of memory); it is left where it is. Unwritable: the file may be sound but cannot
        // be written (disk full, read-only, I/O error); it is kept and written again later.
        enum class Kind { Ok, Unavailable, Unwritable, Damaged } kind = Kind::Ok;
        std::string reason;
    };

    // How a connection is opened: for writing, for reading only, or for reading a file whose
    // shared-memory index cannot be made (a read-only folder or a full disk) straight from disk.
    enum class Access { ReadWrite, ReadOnly, Immutable };

    Attempt OpenAndLoad(Access access);
    // Reads the entries of a file that cannot be written now and keeps it for a later write.
    void KeepUntilWritable(std::string_view reason, bool existed);
    bool Reopen();
    static Attempt::Kind KindOf(int rc);
    Attempt Failure(int rc, std::string_view what) const;
    Attempt CheckIntegrity();
    Attempt CheckSchema();
    Attempt CreateSchema();
    Attempt SetDurability();
    Attempt PrepareStatements();
    Attempt LoadEntries();
    // Prepares and runs one statement, handing each result row to onRow; returns the SQLite code.
    int Run(const std::string& sql, const std::function<void(sqlite3_stmt*)>& onRow = {});
    bool Step(sqlite3_stmt* statement, std::string_view what);
    void CloseConnection();
    std::optional<std::filesystem::path> MoveAside();
    void FallBackToMemory(std::string_view reason);

    std::filesystem::path path_;
    Clock clock_;
    sqlite3* db_ = nullptr;
    Statement begin_;
    Statement commit_;
    Statement rollback_;
    Statement put_;
    Statement erase_;
    Entries loaded_;
    std::optional<std::string> recoveryNotice_;
    bool waitingToWrite_ = false;
    // The kind of the last failed step, which tells Rollback whether to let the file go.
    Attempt::Kind lastFailure_ = Attempt::Kind::Ok;
    std::chrono::system_clock::time_point nextReopen_{};
};
