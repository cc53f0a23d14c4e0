/*
 * Checks that a scripted game server client behaves as the game expects of a real one. A test sets
 * up results per operation, makes its calls and pumps engine frames by hand. Answers to callbacks
 * come out of a frame, while calls such as TokenAlive hand their result straight back. Calls are
 * also recorded with their arguments, to be looked up afterwards.
 */
#include "support/FakeGameServerClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.h"

namespace {

using testing_support::FakeGameServerClient;
using Operation = FakeGameServerClient::Operation;

// The game relies on asynchronous answers arriving once, in a later frame, never inside the call.
TEST(FakeGameServerClientTest, AsynchronousAnswersArriveOnceInTheNextFrame) {
    engine::Runtime runtime;
    runtime.CreateScene("test");
    FakeGameServerClient service;
    service.Answer(Operation::ReadOwnRows, ServiceResult::Success(R"({"rows":[]})"));

    // A vector rather than a flag, so a second delivery would show as two entries.
    std::vector<std::string> answers;
    service.ReadOwnRows("character", [&](const ServiceResult& result) { answers.push_back(result.body()); });
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(service.answersInFlight(), 1);
    runtime.Frame(1.0f / 60.0f);
    EXPECT_EQ(answers, std::vector<std::string>{R"({"rows":[]})"});
    EXPECT_EQ(service.answersInFlight(), 0);
    runtime.Frame(1.0f / 60.0f);
    EXPECT_EQ(answers.size(), 1u);
}

TEST(FakeGameServerClientTest, TheClientIsReadyOnlyOnceStartHasAnswered) {
    engine::Runtime runtime;
    runtime.CreateScene("test");
    FakeGameServerClient service;
    bool readyInCallback = false;
    // Readiness is read inside the callback: it has to be set before the answer is delivered, not
    // after.
    service.StartClient([&](const ServiceResult&) { readyInCallback = service.ClientReady(); });
    EXPECT_FALSE(service.ClientReady());
    runtime.Frame(1.0f / 60.0f);
    EXPECT_TRUE(readyInCallback);

    FakeGameServerClient broken;
    broken.SetReadyAfterStart(false);
    broken.StartClient([](const ServiceResult&) {});
    runtime.Frame(1.0f / 60.0f);
    EXPECT_FALSE(broken.ClientReady());
}

TEST(FakeGameServerClientTest, AnswersComeFromTheQueueThenTheStandingAnswerThenSuccess) {
    engine::Runtime runtime;
    FakeGameServerClient service;
    EXPECT_TRUE(service.TokenAlive().succeeded());
    // The queued "401" is used up by one call, then the standing "500" answers both later ones.
    // RenewToken has no script of its own and still succeeds, because scripts are kept per
    // operation.
    service.Answer(Operation::TokenAlive, ServiceResult::Failure("401"));
    service.AnswerAlways(Operation::TokenAlive, ServiceResult::Failure("500"));
    EXPECT_EQ(service.TokenAlive().status(), "401");
    EXPECT_EQ(service.TokenAlive().status(), "500");
    EXPECT_EQ(service.TokenAlive().status(), "500");
    EXPECT_TRUE(service.RenewToken().succeeded());
}

TEST(FakeGameServerClientTest, RecordsEveryCallWithItsArguments) {
    engine::Runtime runtime;
    runtime.CreateScene("test");
    FakeGameServerClient service;
    auto ignore = [](const ServiceResult&) {};
    service.UpdateOwnRow("character", "row-1", RowValues{{"Gold", std::string("1.5E+20")}, {"Level", 12}}, ignore);
    service.SetRankingColumn("character", "Exp", 9000000000LL, "row-1");
    service.ReadRankingPage("board", 10, 30, ignore);

    // No frame has run yet, so calls are recorded when they are made, not when they are answered.
    ASSERT_EQ(service.calls().size(), 3u);
    const FakeGameServerClient::Call* update = service.LastCall(Operation::UpdateOwnRow);
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->arguments, (std::vector<std::string>{"character", "row-1"}));
    EXPECT_EQ(std::get<std::string>(update->values.at("Gold")), "1.5E+20");
    EXPECT_EQ(std::get<std::int32_t>(update->values.at("Level")), 12);
    // Numbers are recorded as decimal text. 9000000000 does not fit in 32 bits, so a narrowed
    // score would show here.
    EXPECT_EQ(service.LastCall(Operation::SetRankingColumn)->arguments,
              (std::vector<std::string>{"character", "Exp", "9000000000", "row-1"}));
    EXPECT_EQ(service.LastCall(Operation::ReadRankingPage)->arguments,
              (std::vector<std::string>{"board", "10", "30"}));
    EXPECT_EQ(service.CallCount(Operation::ReadOwnRank), 0);
    EXPECT_EQ(service.LastCall(Operation::ReadOwnRank), nullptr);
}

}  // namespace
