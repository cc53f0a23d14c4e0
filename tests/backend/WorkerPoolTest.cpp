#include "backend/BlockingWait.h"
#include "backend/WorkerPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using backend::BlockingWait;
using backend::WorkerPool;

// A gate the tasks wait at, counting who arrived, until the test opens it.
class Gate {
public:
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
    }
    void Open() {
        const std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void AwaitArrivals(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return arrived_ >= count; });
    }
    int arrived() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return arrived_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    bool open_ = false;
};

// One running thread: a task that waits announced gives its turn to the next task, which the
// first is waiting for; unannounced, the two would never both run.
TEST(WorkerPoolTest, ATaskWaitingOnAnotherGivesItsTurnToIt) {
    WorkerPool pool(1, 1);
    Gate gate;
    bool waited = false;
    pool.Enqueue([&] {
        const BlockingWait waiting;
        gate.Wait();
        waited = true;
    });
    gate.AwaitArrivals(1);
    pool.Enqueue([&] { gate.Open(); });
    pool.Shutdown();
    EXPECT_TRUE(waited);
}

// Threads waiting at once are held to the running ones plus the waiting ones: the fourth task
// starts only when a wait is over, and every queued task still runs before the pool ends.
TEST(WorkerPoolTest, WaitingThreadsAreBoundedAndQueuedTasksAllRun) {
    constexpr int kTasks = 5;
    WorkerPool pool(1, 2);
    Gate gate;
    int ran = 0;
    std::mutex ranMutex;
    for (int i = 0; i < kTasks; ++i) {
        pool.Enqueue([&] {
            {
                const BlockingWait waiting;
                gate.Wait();
            }
            const std::lock_guard<std::mutex> lock(ranMutex);
            ++ran;
        });
    }
    gate.AwaitArrivals(3);
    // Time for a fourth thread to start if the bound did not hold.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(gate.arrived(), 3);
    EXPECT_EQ(pool.threads(), 3u);
    gate.Open();
    pool.Shutdown();
    EXPECT_EQ(ran, kTasks);
}

}  // namespace
