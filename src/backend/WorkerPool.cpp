#include "backend/WorkerPool.h"

#include <utility>

namespace backend {

WorkerPool::WorkerPool(size_t running, size_t waiting)
    : running_(running == 0 ? 1 : running), mostThreads_(running_ + waiting) {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < running_; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() { Shutdown(); }

void WorkerPool::Enqueue(std::function<void()> task) {
    const std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
    if (working_ < running_) OfferTurn();
}

void WorkerPool::Shutdown() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    taskReady_.notify_all();
    // A task still running may start one more thread while it waits, so the threads are taken
    // under the lock until none is left.
    while (true) {
        std::vector<std::thread> threads;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            threads.swap(threads_);
        }
        if (threads.empty()) return;
        for (std::thread& thread : threads) thread.join();
    }
}

size_t WorkerPool::threads() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return threads_.size();
}

void WorkerPool::WaitBegins() {
    const std::lock_guard<std::mutex> lock(mutex_);
    --working_;
    if (!tasks_.empty() && working_ < running_) OfferTurn();
}

void WorkerPool::WaitEnds() {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++working_;
}

void WorkerPool::OfferTurn() {
    // An idle thread takes the free turn, or a new one when every thread is waiting.
    if (idle_ > 0) {
        taskReady_.notify_one();
        return;
    }
    // Shutdown takes the threads out of threads_ to join them, so the count there is only a
    // bound while the pool serves.
    if (ending_ || threads_.size() >= mostThreads_) return;
    threads_.emplace_back([this] { Work(); });
}

void WorkerPool::Work() {
    BlockingWait::Listen(this);
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        ++idle_;
        taskReady_.wait(lock, [&] { return (ending_ && tasks_.empty()) || (!tasks_.empty() && working_ < running_); });
        --idle_;
        if (tasks_.empty()) {
            // The pool ends. A thread idle since before the last task was taken would otherwise
            // sleep on: nothing else tells it that the queue ran dry.
            taskReady_.notify_all();
            break;
        }
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        ++working_;
        lock.unlock();
        task();
        lock.lock();
        --working_;
        if (!tasks_.empty() && working_ < running_) taskReady_.notify_one();
    }
    BlockingWait::Listen(nullptr);
}

}  // namespace backend
