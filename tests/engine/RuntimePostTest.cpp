#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/Runtime.h"

namespace {

constexpr int kPosters = 4;             // service workers posting at once
constexpr int kCallsPerPoster = 20000;    // enough for the posters to overlap many frames
constexpr float kFrameSeconds = 1.0f / 60.0f;

// Service workers post their answers while the main thread runs frames: every call arrives
// once, each poster's calls in the order it posted them, and all run on the main thread.
TEST(RuntimePostTest, CallsPostedFromOtherThreadsRunOnceInOrderOnTheMainThread) {
    engine::Runtime runtime;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::vector<int>> ran(kPosters);
    int offMainThread = 0;
    std::atomic<int> postersDone{0};

    std::vector<std::thread> posters;
    for (int poster = 0; poster < kPosters; ++poster) {
        posters.emplace_back([&, poster] {
            for (int i = 0; i < kCallsPerPoster; ++i) {
                runtime.Post([&, poster, i] {
                    ran[static_cast<size_t>(poster)].push_back(i);
                    offMainThread += std::this_thread::get_id() == mainThread ? 0 : 1;
                });
            }
            ++postersDone;
        });
    }
    while (postersDone < kPosters) runtime.Frame(kFrameSeconds);
    for (std::thread& poster : posters) poster.join();
    runtime.Frame(kFrameSeconds);

    EXPECT_EQ(offMainThread, 0);
    for (const std::vector<int>& calls : ran) {
        ASSERT_EQ(calls.size(), static_cast<size_t>(kCallsPerPoster));
        for (int i = 0; i < kCallsPerPoster; ++i) ASSERT_EQ(calls[static_cast<size_t>(i)], i);
    }
    EXPECT_EQ(runtime.postedCount(), 0);
}

// The stores gather a frame's saves between the hooks, so the answers posted to the frame and
// a scene it loads (whose start-up may save) must fall between them.
TEST(RuntimePostTest, FrameHooksRunBeforeThePostedCallsAndAfterTheSceneChange) {
    engine::Runtime runtime;
    std::vector<std::string> order;
    runtime.RegisterScene("next", [&](engine::Scene&) { order.push_back("scene"); });
    runtime.SetFrameHooks({[&] { order.push_back("begin"); }, [&] { order.push_back("end"); }});
    runtime.Post([&] { order.push_back("posted"); });
    runtime.LoadScene("next");
    runtime.Frame(kFrameSeconds);
    runtime.Frame(kFrameSeconds);
    EXPECT_EQ(order, (std::vector<std::string>{"begin", "posted", "scene", "end", "begin", "end"}));
}

}  // namespace
