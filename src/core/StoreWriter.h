#pragma once
// The thread that writes one store's saved changes to its StoreFile, so that no frame of the game
// waits for the disk. The game thread hands each Save's changed entries over (Hand) and goes on;
// the writer commits them in the order they were saved, one transaction per commit. Saves handed
// over while a commit runs are merged into the next commit, which then holds the state of the
// last of them: the file only ever holds a state the game passed through. A commit that fails
// keeps its changes, and the next hand-over (or the close) tries them again, newer values over
// older. It owns no entries and reads none: the store's in-memory map is what the game reads, and
// the file is the writer's alone from its start to its end, which waits for every change handed
// over to be tried once. It runs as a batch thread, so waking it never preempts the game. For a
// while after each commit it looks for the next hand-over by itself, so the saves of a battle
// reach it without the game thread paying for a wake-up (see Watch).

#include "core/StoreFile.h"
#include "core/StoreRead.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class StoreWriter {
    struct Change;

public:
    // Where an entry's change waits in the batch being filled, so a key saved twice before the
    // writer takes the batch fills one slot. Kept by the store beside each entry; a stale place
    // (the writer took that batch since) is recognised and ignored.
    struct QueuedAt {
        std::uint64_t batch = 0;
        std::uint32_t slot = 0;
    };

    // How the writer waits for work after a commit. Waking a sleeping thread on another
    // processor costs the game thread several microseconds in the kernel, the most expensive part
    // of a kill's save; a writer that looks for hand-overs by itself costs the game thread a
    // flag. It looks at most one commit's time apart (the last commit's, within the bounds), so
    // a save still begins its commit no later than a save that found a commit running would,
    // and it stops looking `seconds` after its last hand-over, so an idle game wakes nothing.
    // On a single processor the game thread would pay for every look instead: the writer then
    // sleeps until woken.
    struct Watch {
        std::chrono::duration<double> seconds{2.0};
        std::chrono::duration<double> shortestLook{250e-6};
        std::chrono::duration<double> longestLook{2e-3};
    };

    // The changes each batch has slots made for from the start (see Batch).
    static constexpr std::size_t kChangesPrepared = 64;

    // Starts the thread on an open file. toldCannotWrite: the player already knows that the file
    // cannot be written (its opening said so), so the first failed commit is not told again.
    StoreWriter(StoreFile& file, bool toldCannotWrite);
    StoreWriter(StoreFile& file, bool toldCannotWrite, Watch watch);
    // Waits until every change handed over has been tried once, then ends the thread.
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // One hand-over from the game thread: every Put and Erase between its start and its end
    // belongs to one Save and reaches the file in one commit. Holding it blocks the writer only
    // from taking the batch, never from committing; the hand-over itself allocates nothing once
    // the batches have grown to the size of the saves.
    class Handoff {
    public:
        explicit Handoff(StoreWriter& writer);
        ~Handoff();
        Handoff(const Handoff&) = delete;
        Handoff& operator=(const Handoff&) = delete;

        void Put(std::string_view key, const StoreValue& value, QueuedAt& queued);
        void Erase(std::string_view key, QueuedAt& queued);

    private:
        Change& SlotFor(std::string_view key, QueuedAt& queued);

        StoreWriter& writer_;
        std::unique_lock<std::mutex> lock_;
        bool changed_ = false;
    };

    // Blocks until every change handed over so far has been tried; true when all of them are in
    // the file now.
    bool Flush();
    // True while a commit has failed and its changes wait for the next try.
    bool holdingFailedChanges() const { return holding_.load(std::memory_order_acquire); }
    // True once after a commit found the file unwritable and the player was not told yet: the
    // game thread tells the player. Told again only after a later commit has succeeded.
    // Asked every frame, so the usual answer costs a plain load.
    bool TakeNotice() {
        return noticeDue_.load(std::memory_order_acquire) && noticeDue_.exchange(false, std::memory_order_acq_rel);
    }

private:
    struct Change {
        std::string key;
        StoreValue value;
        bool erased = false;
    };
    // A batch keeps its slots (and their strings' capacity) between uses; only the first `size`
    // are live. Each starts with room for the changes of a store's every key (about sixty), each
    // key up to a length no key reaches, so that no Save of a battle, a level-up's with its extra
    // keys among them, has to make a slot (or a key's text) while the game waits.
    struct Batch {
        static constexpr std::size_t kKeyRoom = 32;  // characters

        Batch();
        std::vector<Change> slots;
        std::size_t size = 0;
        Change& Append();
    };

    void Run();
    // Whether the writer is to look for work on its own at all: more than one processor to run on.
    static bool WatchesForWork();
    // Sleeps in looks at the hand-over flag until one comes (true) or the watch ends (false).
    bool WatchForWork(std::chrono::duration<double> look);
    // Ends a watching writer's current look at once, for a caller that waits for the writer.
    void CutLookShort();
    bool HasWork() const { return closing_ || waiting_.size > 0 || retry_; }
    // Moves the waiting batch into the one to commit, after any changes a failed commit left.
    void TakeWaiting();
    bool Commit();
    // After a failed commit: drops every change that a later change of the same key replaces.
    void KeepLatestChanges();

    StoreFile& file_;
    std::mutex mutex_;
    std::condition_variable wake_;      // the writer waits for work or the close
    std::condition_variable finished_;  // Flush waits for the writer's progress
    Batch waiting_;                     // filled by the game thread, guarded by mutex_
    Batch committing_;                  // the writer's alone
    std::uint64_t waitingBatch_ = 1;    // number of the batch being filled; guarded by mutex_
    std::uint64_t handedOver_ = 0;      // hand-overs so far; guarded by mutex_
    std::uint64_t tried_ = 0;           // hand-overs whose changes have been tried; guarded by mutex_
    bool retry_ = false;                // try the held changes again; guarded by mutex_
    bool closing_ = false;              // guarded by mutex_
    bool lastCommitOk_ = true;          // guarded by mutex_
    bool toldCannotWrite_;              // the writer's alone
    const Watch watch_;
    // The writer is not asleep on wake_: it will look at workDue_ again without being woken.
    bool watching_ = true;              // guarded by mutex_
    // Something was handed over (or the close asked) since the writer last looked; set and
    // cleared under mutex_, read by a watching writer without it.
    std::atomic<bool> workDue_{false};
    std::atomic<bool> holding_{false};
    std::atomic<bool> noticeDue_{false};
    // A watching writer's look between two glances at workDue_: a hand-over lets it run out, a
    // Flush or the close (whose caller waits anyway) cuts it short.
    std::mutex lookMutex_;
    std::condition_variable lookCut_;
    std::thread thread_;
};
