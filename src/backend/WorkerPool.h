#pragma once
// The threads that answer requests: tasks start in arrival order, each only while fewer than
// `running` threads are working. A task whose thread waits on work done elsewhere (a save
// waiting for the shared commit it joined, or for a database server's answer, see
// `BlockingWait`) gives up its turn for the wait, and another thread of the pool (a new one, up
// to `waiting` more than `running`) takes the next task meanwhile, so the requests in flight are
// not held to the number of running threads while the disk syncs. A thread whose wait is over finishes its task at once, even past `running`
// for a moment. It knows nothing of what the tasks do.

#include "backend/BlockingWait.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace backend {

class WorkerPool : private BlockingWait::Listener {
public:
    WorkerPool(size_t running, size_t waiting);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void Enqueue(std::function<void()> task);
    // Runs every task queued so far to its end, then ends the threads.
    void Shutdown();

    // Threads started so far.
    size_t threads() const;

private:
    void WaitBegins() override;
    void WaitEnds() override;
    void Work();
    // A task is queued and a turn is free: wakes an idle thread for it, or starts one more when
    // every thread is busy or waiting and the pool has room. The caller holds mutex_.
    void OfferTurn();

    const size_t running_;
    const size_t mostThreads_;
    mutable std::mutex mutex_;
    std::condition_variable taskReady_;  // told when a task may start or the pool ends
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> threads_;
    size_t working_ = 0;  // threads in a task and not waiting
    size_t idle_ = 0;     // threads waiting for a task
    bool ending_ = false;
};

}  // namespace backend
