#include "core/StoreWriter.h"

#include <algorithm>
#include <unordered_set>
#include <sched.h>
#include <utility>

StoreWriter::StoreWriter(StoreFile& file, bool toldCannotWrite) : StoreWriter(file, toldCannotWrite, Watch{}) {}

StoreWriter::StoreWriter(StoreFile& file, bool toldCannotWrite, Watch watch)
    : file_(file), toldCannotWrite_(toldCannotWrite), watch_(watch), thread_(&StoreWriter::Run, this) {}

StoreWriter::~StoreWriter() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
        workDue_.store(true, std::memory_order_release);
    }
    wake_.notify_one();
    CutLookShort();
    thread_.join();
}

StoreWriter::Batch::Batch() : slots(kChangesPrepared) {
    for (Change& slot : slots) slot.key.reserve(kKeyRoom);
}

StoreWriter::Change& StoreWriter::Batch::Append() {
    if (size == slots.size()) slots.emplace_back();
    return slots[size++];
}

StoreWriter::Handoff::Handoff(StoreWriter& writer) : writer_(writer), lock_(writer.mutex_) {}

StoreWriter::Handoff::~Handoff() {
    const bool retry = !changed_ && writer_.holdingFailedChanges();
    if (!changed_ && !retry) return;
    ++writer_.handedOver_;
    if (retry) writer_.retry_ = true;
    writer_.workDue_.store(true, std::memory_order_release);
    // A watching writer finds the flag by itself; only one asleep needs the kernel's wake-up.
    const bool asleep = !writer_.watching_;
    lock_.unlock();
    if (asleep) writer_.wake_.notify_one();
}

StoreWriter::Change& StoreWriter::Handoff::SlotFor(std::string_view key, QueuedAt& queued) {
    changed_ = true;
    Batch& batch = writer_.waiting_;
    if (queued.batch == writer_.waitingBatch_ && queued.slot < batch.size) return batch.slots[queued.slot];
    queued = {writer_.waitingBatch_, static_cast<std::uint32_t>(batch.size)};
    Change& change = batch.Append();
    change.key.assign(key);
    return change;
}

void StoreWriter::Handoff::Put(std::string_view key, const StoreValue& value, QueuedAt& queued) {
    Change& change = SlotFor(key, queued);
    change.value = value;
    change.erased = false;
}

void StoreWriter::Handoff::Erase(std::string_view key, QueuedAt& queued) { SlotFor(key, queued).erased = true; }

bool StoreWriter::Flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::uint64_t target = handedOver_;
    if (tried_ < target) {
        lock.unlock();
        CutLookShort();
        lock.lock();
    }
    finished_.wait(lock, [&] { return tried_ >= target; });
    return lastCommitOk_ && !holdingFailedChanges();
}

void StoreWriter::Run() {
    // Woken by the game thread at the end of a frame that saved, the writer must not take the
    // game thread's processor from it on the spot: as a batch thread it waits for its turn, which
    // costs a commit microseconds against its sync's milliseconds. Where the system refuses, the
    // writer runs as an ordinary thread.
    sched_param batch{};
    sched_setscheduler(0, SCHED_BATCH, &batch);
    const bool watches = WatchesForWork();
    // Until the first commit has been timed, looks are as close as allowed.
    std::chrono::duration<double> look = watch_.shortestLook;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (!HasWork()) {
            // Cleared under the lock: a hand-over from now on sets it again.
            workDue_.store(false, std::memory_order_relaxed);
            lock.unlock();
            const bool found = watches && WatchForWork(look);
            lock.lock();
            if (!found && !HasWork()) {
                // The game thread sees this under the lock and wakes the writer from now on.
                watching_ = false;
                wake_.wait(lock, [&] { return HasWork(); });
                watching_ = true;
            }
            if (!HasWork()) continue;  // the flag was set, but what it told of is taken already
        }
        if (waiting_.size == 0 && !retry_) break;  // closing, and everything has been tried
        TakeWaiting();
        retry_ = false;
        workDue_.store(false, std::memory_order_relaxed);
        const std::uint64_t covered = handedOver_;
        lock.unlock();

        const auto commitStart = std::chrono::steady_clock::now();
        const bool ok = Commit();
        look = std::clamp<std::chrono::duration<double>>(std::chrono::steady_clock::now() - commitStart,
                                                         watch_.shortestLook, watch_.longestLook);
        if (ok) {
            committing_.size = 0;
            toldCannotWrite_ = false;
        } else {
            KeepLatestChanges();
            // A lock held elsewhere passes by itself; a file that cannot be written is the
            // player's to know.
            if (file_.waitingToWrite() && !toldCannotWrite_) {
                toldCannotWrite_ = true;
                noticeDue_.store(true, std::memory_order_release);
            }
        }
        holding_.store(!ok, std::memory_order_release);

        lock.lock();
        tried_ = covered;
        lastCommitOk_ = ok;
        finished_.notify_all();
        // At the close the held changes get one more try with the last Save, not an endless one.
        if (closing_ && !ok && waiting_.size == 0) break;
    }
}

bool StoreWriter::WatchesForWork() {
    cpu_set_t processors;
    CPU_ZERO(&processors);
    if (sched_getaffinity(0, sizeof processors, &processors) != 0) return false;
    return CPU_COUNT(&processors) > 1;
}

bool StoreWriter::WatchForWork(std::chrono::duration<double> look) {
    const auto end = std::chrono::steady_clock::now() + watch_.seconds;
    std::unique_lock<std::mutex> lock(lookMutex_);
    for (;;) {
        if (workDue_.load(std::memory_order_acquire)) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        lookCut_.wait_for(lock, look);
    }
}

void StoreWriter::CutLookShort() {
    // Taken after workDue_ was set: a writer between its glance and its wait holds the lock, so
    // it either sees the flag or is waiting when the notice comes.
    { const std::lock_guard<std::mutex> lock(lookMutex_); }
    lookCut_.notify_one();
}

void StoreWriter::TakeWaiting() {
    if (committing_.size == 0) {
        std::swap(waiting_, committing_);
    } else {
        // Behind the changes of the failed commit, so each key ends with its newest value.
        for (std::size_t i = 0; i < waiting_.size; ++i) committing_.Append() = waiting_.slots[i];
        waiting_.size = 0;
    }
    ++waitingBatch_;
}

bool StoreWriter::Commit() {
    if (!file_.Begin()) {
        file_.Rollback();
        return false;
    }
    // Changes of one key apply in the order they were saved, so the last one is what stays.
    for (std::size_t i = 0; i < committing_.size; ++i) {
        const Change& change = committing_.slots[i];
        const bool written = change.erased ? file_.Erase(change.key) : file_.Put(change.key, change.value);
        if (!written) {
            file_.Rollback();
            return false;
        }
    }
    if (!file_.Commit()) {
        file_.Rollback();
        return false;
    }
    return true;
}

void StoreWriter::KeepLatestChanges() {
    std::vector<bool> keep(committing_.size);
    {
        std::unordered_set<std::string_view> seen;
        for (std::size_t i = committing_.size; i-- > 0;) keep[i] = seen.insert(committing_.slots[i].key).second;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < committing_.size; ++i) {
        if (!keep[i]) continue;
        if (i != kept) std::swap(committing_.slots[i], committing_.slots[kept]);
        ++kept;
    }
    committing_.size = kept;
}
