/*
 * Counts running and waiting hashes under one mutex; Enter takes a place and the destroyed Turn
 * gives it back through Leave.
 */
#include "backend/HashingQueue.h"

namespace backend {

HashingQueue::HashingQueue(size_t running, size_t waiting) : running_(running), waiting_(waiting) {}

HashingQueue& HashingQueue::Shared() {
    static HashingQueue queue(kRunningHashes, kWaitingHashes);
    return queue;
}

std::optional<HashingQueue::Turn> HashingQueue::Enter() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (busy_ >= running_) {
        if (queued_ >= waiting_) return std::nullopt;
        ++queued_;
        // The condition is tested again on waking, because a newcomer may take the freed place
        // before the woken thread gets the mutex.
        freed_.wait(lock, [this] { return busy_ < running_; });
        --queued_;
    }
    ++busy_;
    ++admitted_;
    return std::optional<Turn>(std::in_place, *this);
}

size_t HashingQueue::admitted() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return admitted_;
}

size_t HashingQueue::waiting() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return queued_;
}

void HashingQueue::Leave() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        --busy_;
    }
    // One place was freed, so one waiter is enough.
    freed_.notify_one();
}

}  // namespace backend
