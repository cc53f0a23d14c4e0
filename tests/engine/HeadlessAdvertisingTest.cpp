#include <gtest/gtest.h>

#include <vector>

#include "engine/HeadlessAdvertising.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

namespace {

using engine::ShowResult;

class HeadlessAdvertisingTest : public ::testing::Test {
protected:
    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("ads");
    // The cast is unchecked: it holds only while a plain Runtime uses HeadlessAdvertising as its
    // advertising service.
    engine::HeadlessAdvertising& ads = static_cast<engine::HeadlessAdvertising&>(runtime.advertising());
    std::vector<ShowResult> results;

    void Show() {
        ads.Show("rewardedVideo", [this](ShowResult r) { results.push_back(r); });
    }
};

TEST_F(HeadlessAdvertisingTest, NothingIsReadyBeforeInitialisation) {
    EXPECT_FALSE(ads.IsReady("rewardedVideo"));
    ads.Initialize("1234", false);
    EXPECT_TRUE(ads.IsReady("rewardedVideo"));
}

TEST_F(HeadlessAdvertisingTest, AnswerArrivesInTheNextFrameOnce) {
    ads.Initialize("1234", false);
    Show();
    EXPECT_TRUE(results.empty());  // never inside the call
    runtime.Frame(1.0f / 60.0f);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], ShowResult::Finished);
    runtime.Frame(1.0f / 60.0f);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(ads.lastPlacement(), "rewardedVideo");
}

TEST_F(HeadlessAdvertisingTest, AWatchingTimeDelaysTheAnswerByThatMuchGameTime) {
    ads.Initialize("1234", false);
    ads.SetWatchSeconds(3.0);
    Show();
    // The checks stand 0.1 s to either side of the 3 s mark, so rounding in the summed frame times
    // cannot change the result.
    for (int frame = 0; frame < 174; ++frame) runtime.Frame(1.0f / 60.0f);  // 2.9 s
    EXPECT_TRUE(results.empty());
    for (int frame = 0; frame < 12; ++frame) runtime.Frame(1.0f / 60.0f);  // 3.1 s
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], ShowResult::Finished);
}

TEST_F(HeadlessAdvertisingTest, OverlappingVideosAnswerWhenEachIsDoneAndAShowFromAnAnswerWaitsItsOwnTime) {
    ads.Initialize("1234", false);
    ads.SetWatchSeconds(1.0);
    std::vector<int> answered;
    // The lambdas hold references to locals of this test, so all answers must arrive before it
    // returns; the frames below see to that.
    ads.Show("rewardedVideo", [&](ShowResult) {
        answered.push_back(1);
        // Shown from the first answer, at 1 s: its own second of watching ends at 2 s.
        ads.Show("rewardedVideo", [&](ShowResult) { answered.push_back(3); });
    });
    const auto frames = [&](int count) {
        for (int frame = 0; frame < count; ++frame) runtime.Frame(1.0f / 60.0f);
    };
    frames(30);  // 0.5 s: the second video starts and ends at 1.5 s
    ads.Show("rewardedVideo", [&](ShowResult) { answered.push_back(2); });
    frames(28);  // 0.97 s
    EXPECT_TRUE(answered.empty());
    frames(4);  // 1.03 s
    EXPECT_EQ(answered, std::vector<int>{1});
    frames(26);  // 1.47 s
    EXPECT_EQ(answered, std::vector<int>{1});
    frames(4);  // 1.53 s
    EXPECT_EQ(answered, (std::vector<int>{1, 2}));
    frames(26);  // 1.97 s
    EXPECT_EQ(answered, (std::vector<int>{1, 2}));
    frames(6);  // 2.07 s
    EXPECT_EQ(answered, (std::vector<int>{1, 2, 3}));
    // Another second with nothing outstanding: no answer may come twice.
    frames(60);
    EXPECT_EQ(answered.size(), 3u);
}

TEST_F(HeadlessAdvertisingTest, ScriptedResultsAndReadiness) {
    ads.Initialize("1234", false);
    // Queued results are used up in order, one per Show. The third Show finds the queue empty and
    // gets Finished.
    ads.QueueResult(ShowResult::Skipped);
    ads.QueueResult(ShowResult::Failed);
    Show();
    Show();
    Show();
    // Affects the shows that follow, not the three already waiting. A Show while not ready still
    // gets an answer, Failed, and still counts in showCount.
    ads.SetReady(false);
    Show();
    runtime.Frame(1.0f / 60.0f);
    const std::vector<ShowResult> expected = {ShowResult::Skipped, ShowResult::Failed, ShowResult::Finished,
                                              ShowResult::Failed};
    EXPECT_EQ(results, expected);
    EXPECT_EQ(ads.showCount(), 4);
}

TEST_F(HeadlessAdvertisingTest, CallsPostedWhilePostedCallsRunWaitAFrame) {
    int first = 0;
    int second = 0;
    // Work posted from inside a posted call must wait. If a frame ran calls until none were left,
    // one that keeps posting itself would never let the frame end.
    runtime.Post([&] {
        ++first;
        runtime.Post([&] { ++second; });
    });
    runtime.Frame(1.0f / 60.0f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    runtime.Frame(1.0f / 60.0f);
    EXPECT_EQ(second, 1);
}

}  // namespace
