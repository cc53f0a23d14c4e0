#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/Runtime.h"

namespace {

constexpr int kPostedCalls = 20000;      // enough for the poster to overlap many frames
constexpr float kFrameSeconds = 1.0f / 60.0f;

// A service's worker posts its answers while the main thread runs frames: every call arrives
// once, in the order it was posted, and runs on the main thread.
TEST(RuntimePostTest, CallsPostedFromAnotherThreadRunOnceInOrderOnTheMainThread) {
    engine::Runtime runtime;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> ran;
    int offMainThread = 0;
    std::atomic<bool> done{false};

    std::thread poster([&] {
        for (int i = 0; i < kPostedCalls; ++i) {
            runtime.Post([&, i] {
                ran.push_back(i);
                offMainThread += std::this_thread::get_id() == mainThread ? 0 : 1;
            });
        }
        done = true;
    });
    while (!done) runtime.Frame(kFrameSeconds);
    poster.join();
    runtime.Frame(kFrameSeconds);

    EXPECT_EQ(offMainThread, 0);
    ASSERT_EQ(ran.size(), static_cast<size_t>(kPostedCalls));
    for (int i = 0; i < kPostedCalls; ++i) ASSERT_EQ(ran[static_cast<size_t>(i)], i);
    EXPECT_EQ(runtime.postedCount(), 0);
}

}  // namespace
