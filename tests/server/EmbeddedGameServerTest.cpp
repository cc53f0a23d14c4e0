#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "server/EmbeddedGameServer.h"
#include "support/TempDir.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr std::int64_t kNow = 1714564800000;  // 2024-05-01T12:00:00.000Z
const std::string kLevelBoard = "5d0c7a3e-4b1f-4e8a-9f21-6a7c1e000001";  // ranks "Exp"
const std::string kTable = "character";
constexpr std::int64_t kTwoHoursMs = 2LL * 60 * 60 * 1000;  // past a sign-in token's hour

// Clients on files in a temporary folder, with the real boards, the cheapest password hash
// and a clock that stands still; frames are pumped by hand.
class EmbeddedGameServerTest : public ::testing::Test {
protected:
    std::unique_ptr<EmbeddedGameServer> NewClient(const std::filesystem::path& file) {
        return std::make_unique<EmbeddedGameServer>(
            runtime_, file, std::filesystem::path(OUTPOST_CONTENT_DIR) / "backend-boards.json",
            backend::PasswordLimits::Minimum(), [this] { return now_.load(); });
    }

    // Makes an asynchronous request and delivers its answer: never inside the call, and by the
    // next frame once the client has answered.
    template <class Request>
    ServiceResult Answer(Request request) {
        std::optional<ServiceResult> answer;
        request([&answer](const ServiceResult& result) { answer = result; });
        EXPECT_FALSE(answer) << "answered inside the call";
        Pump();
        EXPECT_TRUE(answer) << "no answer after a frame";
        return answer.value_or(ServiceResult());
    }

    void Pump() {
        client_->WaitForAnswers();
        runtime_.Frame(kFrameSeconds);
    }

    // Signs a new account up on the fixture's client and answers its row's "inDate" after
    // giving it a nickname and a row.
    std::string SignedUpPlayerWithRow(const std::string& nickname, std::int32_t exp) {
        EXPECT_TRUE(Answer([&](auto done) { client_->SignUpWithPassword(nickname + "-id", "password1", done); })
                        .succeeded());
        EXPECT_TRUE(Answer([&](auto done) { client_->RegisterNickname(nickname, done); }).succeeded());
        const ServiceResult inserted = Answer([&](auto done) { client_->InsertOwnRow(kTable, {{"Exp", exp}}, done); });
        EXPECT_TRUE(inserted.succeeded()) << inserted.body();
        return inserted.json().value("inDate", "");
    }

    std::atomic<std::int64_t> now_{kNow};
    testing_support::TempDir dir_;
    engine::Runtime runtime_;
    std::unique_ptr<EmbeddedGameServer> client_ = NewClient(dir_.path() / "game.sqlite");
};

TEST_F(EmbeddedGameServerTest, AccountFromSignUpToNickname) {
    EXPECT_TRUE(Answer([&](auto done) { client_->StartClient(done); }).succeeded());
    EXPECT_TRUE(client_->ClientReady());
    EXPECT_FALSE(client_->TokenAlive().succeeded());

    const ServiceResult signUp =
        Answer([&](auto done) { client_->SignUpWithPassword("player-1", "password1", done); });
    ASSERT_TRUE(signUp.succeeded()) << signUp.body();
    EXPECT_TRUE(client_->TokenAlive().succeeded());

    const ServiceResult fresh = Answer([&](auto done) { client_->ReadAccount(done); });
    ASSERT_TRUE(fresh.succeeded()) << fresh.body();
    EXPECT_TRUE(fresh.json()["row"]["nickname"].is_null());
    EXPECT_TRUE(fresh.json()["row"]["inDate"].is_string());

    const ServiceResult tooLong = Answer([&](auto done) { client_->RegisterNickname(std::string(21, 'n'), done); });
    EXPECT_EQ(tooLong.status(), ServiceResult::kStatusRefused);
    EXPECT_NE(tooLong.detail().find("too long"), std::string::npos) << tooLong.body();
    EXPECT_TRUE(Answer([&](auto done) { client_->RegisterNickname("Scout", done); }).succeeded());
    EXPECT_EQ(Answer([&](auto done) { client_->ReadAccount(done); }).json()["row"]["nickname"], "Scout");
}

TEST_F(EmbeddedGameServerTest, RowIsInsertedUpdatedByItsInDateAndReadBackTagged) {
    const std::string inDate = SignedUpPlayerWithRow("Scout", 500);
    ASSERT_FALSE(inDate.empty());
    const RowValues update = {{"Exp", std::int32_t{750}},
                              {"Gold", std::string("1.5E+20")},
                              {"Kills", std::int64_t{9007199254740993}}};
    const ServiceResult updated = Answer([&](auto done) { client_->UpdateOwnRow(kTable, inDate, update, done); });
    ASSERT_TRUE(updated.succeeded()) << updated.body();

    const ServiceResult read = Answer([&](auto done) { client_->ReadOwnRows(kTable, done); });
    ASSERT_TRUE(read.succeeded()) << read.body();
    ASSERT_EQ(read.json()["rows"].size(), 1u);
    const nlohmann::json& row = read.json()["rows"][0];
    EXPECT_EQ(ServiceResult::RowText(row["inDate"]), inDate);
    EXPECT_EQ(row["Exp"], (nlohmann::json{{"N", "750"}}));
    EXPECT_EQ(row["Gold"], (nlohmann::json{{"S", "1.5E+20"}}));  // a double travels as its text
    EXPECT_EQ(row["Kills"], (nlohmann::json{{"N", "9007199254740993"}}));
    EXPECT_EQ(ServiceResult::TagOf(row["client_date"]), ServiceResult::RowTag::S);

    const ServiceResult wrongRow =
        Answer([&](auto done) { client_->UpdateOwnRow(kTable, "no-such-row", {{"Exp", 1}}, done); });
    EXPECT_EQ(wrongRow.status(), "404");
}

TEST_F(EmbeddedGameServerTest, RankingColumnReachesTheBoardAndOwnRank) {
    const std::string inDate = SignedUpPlayerWithRow("Scout", 500);
    EXPECT_TRUE(client_->SetRankingColumn(kTable, "Exp", 900, inDate).succeeded());
    EXPECT_EQ(client_->SetRankingColumn(kTable, "Gold", 1, inDate).status(), ServiceResult::kStatusRefused);

    const ServiceResult page = Answer([&](auto done) { client_->ReadRankingPage(kLevelBoard, 10, 0, done); });
    ASSERT_TRUE(page.succeeded()) << page.body();
    ASSERT_EQ(page.json()["rows"].size(), 1u);
    EXPECT_EQ(page.json()["rows"][0]["nickname"], "Scout");
    EXPECT_EQ(ServiceResult::RowLong(page.json()["rows"][0]["rank"]), 1);
    EXPECT_EQ(ServiceResult::RowLong(page.json()["rows"][0]["score"]), 900);

    const ServiceResult own = Answer([&](auto done) { client_->ReadOwnRank(kLevelBoard, done); });
    ASSERT_TRUE(own.succeeded()) << own.body();
    EXPECT_EQ(ServiceResult::RowLong(own.json()["rows"][0]["rank"]), 1);

    const ServiceResult time = client_->ReadServerTime();
    EXPECT_EQ(time.json()["utcTime"], "2024-05-01T12:00:00.000Z");
    EXPECT_EQ(client_->ReadLatestVersion().json()["version"], "0.0.0.0");
}

TEST_F(EmbeddedGameServerTest, ASaveWritesTheRowAndItsRankingColumnsInOneRequest) {
    ASSERT_TRUE(Answer([&](auto done) { client_->SignUpWithPassword("player-1", "password1", done); }).succeeded());
    ASSERT_TRUE(Answer([&](auto done) { client_->RegisterNickname("Scout", done); }).succeeded());
    const std::vector<RankingValue> ranking = {{"Exp", 900}, {"BestStage", 4}};
    const ServiceResult inserted =
        Answer([&](auto done) { client_->SaveOwnRow(kTable, "", {{"Level", 3}}, ranking, done); });
    ASSERT_TRUE(inserted.succeeded()) << inserted.body();
    const std::string inDate = inserted.json().value("inDate", "");
    ASSERT_FALSE(inDate.empty()) << inserted.body();
    EXPECT_EQ(ServiceResult::RowLong(
                  Answer([&](auto done) { client_->ReadOwnRank(kLevelBoard, done); }).json()["rows"][0]["score"]),
              900);

    // Another installation of the account inserting again learns that the row exists.
    const ServiceResult again = Answer([&](auto done) { client_->SaveOwnRow(kTable, "", {}, ranking, done); });
    EXPECT_EQ(again.status(), ServiceResult::kStatusConflict);

    const ServiceResult updated = Answer(
        [&](auto done) { client_->SaveOwnRow(kTable, inDate, {{"Level", 4}}, {{"Exp", 1200}}, done); });
    ASSERT_TRUE(updated.succeeded()) << updated.body();
    EXPECT_EQ(updated.json().value("inDate", ""), inDate);
    // A refused ranking column keeps the row as it was, and the answer says why.
    const ServiceResult refused = Answer(
        [&](auto done) { client_->SaveOwnRow(kTable, inDate, {{"Level", 5}}, {{"BestStage", 3000000000LL}}, done); });
    EXPECT_EQ(refused.status(), ServiceResult::kStatusRefused);
    EXPECT_NE(refused.detail().find("BestStage"), std::string::npos) << refused.body();
    const nlohmann::json row = Answer([&](auto done) { client_->ReadOwnRows(kTable, done); }).json()["rows"][0];
    EXPECT_EQ(row["Level"], (nlohmann::json{{"N", "4"}}));
    EXPECT_EQ(row["Exp"], (nlohmann::json{{"N", "1200"}}));
}

// Two hours of play with a save and a ranking read every ten minutes: the token that lasts an
// hour is renewed before it lapses, so nothing fails on the way.
TEST_F(EmbeddedGameServerTest, TwoHoursOfSavesAndRankingReadsNeverMeetALapsedToken) {
    const std::string inDate = SignedUpPlayerWithRow("Scout", 500);
    constexpr std::int64_t kTenMinutes = 10LL * 60 * 1000;
    for (int step = 1; step <= 12; ++step) {
        now_ += kTenMinutes;
        const ServiceResult saved = Answer(
            [&](auto done) { client_->SaveOwnRow(kTable, inDate, {{"Level", step}}, {{"Exp", 500 + step}}, done); });
        EXPECT_TRUE(saved.succeeded()) << "minute " << step * 10 << ": " << saved.body();
        const ServiceResult own = Answer([&](auto done) { client_->ReadOwnRank(kLevelBoard, done); });
        EXPECT_TRUE(own.succeeded()) << "minute " << step * 10 << ": " << own.body();
        EXPECT_TRUE(client_->TokenAlive().succeeded()) << "minute " << step * 10;
    }
}

// The service applies the save but its answer is lost on the way back, once.
class LosingFirstSaveAnswer : public EmbeddedGameServer {
public:
    using EmbeddedGameServer::EmbeddedGameServer;
    ~LosingFirstSaveAnswer() override { StopWorker(); }
    int batches = 0;

protected:
    ServiceResult Exchange(const std::string& operation, const std::string& token,
                           const nlohmann::json& request) override {
        ServiceResult result = EmbeddedGameServer::Exchange(operation, token, request);
        if (operation == "Batch" && ++batches == 1) return ServiceResult::NoConnection("the answer was lost");
        return result;
    }
};

// Sent again with the same key, the insert is answered from the first time instead of being
// refused as a second row.
TEST_F(EmbeddedGameServerTest, ASaveWhoseAnswerWasLostIsSentAgainAndAppliedOnce) {
    auto losing = std::make_unique<LosingFirstSaveAnswer>(
        runtime_, dir_.path() / "lossy.sqlite", std::filesystem::path(OUTPOST_CONTENT_DIR) / "backend-boards.json",
        backend::PasswordLimits::Minimum(), [this] { return now_.load(); });
    LosingFirstSaveAnswer& client = *losing;
    client_ = std::move(losing);
    ASSERT_TRUE(Answer([&](auto done) { client.SignUpWithPassword("player-1", "password1", done); }).succeeded());
    const ServiceResult saved = Answer([&](auto done) { client.SaveOwnRow(kTable, "", {{"Level", 3}}, {}, done); });
    ASSERT_TRUE(saved.succeeded()) << saved.status() << " " << saved.body();
    EXPECT_EQ(client.batches, 2);
    const nlohmann::json rows = Answer([&](auto done) { client.ReadOwnRows(kTable, done); }).json()["rows"];
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(ServiceResult::RowText(rows[0]["inDate"]), saved.json().value("inDate", ""));
}

TEST_F(EmbeddedGameServerTest, AnswerArrivesOnceAtTheStartOfTheNextFrame) {
    int answers = 0;
    client_->StartClient([&answers](const ServiceResult&) { ++answers; });
    client_->WaitForAnswers();
    EXPECT_EQ(answers, 0);  // answered and posted, but only a frame delivers it
    EXPECT_FALSE(client_->ClientReady());
    runtime_.Frame(kFrameSeconds);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(client_->ClientReady());
    Pump();
    EXPECT_EQ(answers, 1);
}

// Each request runs after the one before it: the sign-up's token serves the requests queued
// behind it, and a synchronous call waits for the asynchronous ones made earlier.
TEST_F(EmbeddedGameServerTest, RequestsRunAndAnswerInTheOrderTheyWereMade) {
    std::vector<std::string> order;
    std::vector<nlohmann::json> nicknames;
    const auto record = [&](const std::string& name) {
        return [&order, &nicknames, name](const ServiceResult& result) {
            order.push_back(name + (result.succeeded() ? "" : " failed"));
            if (name == "account" && result.succeeded()) nicknames.push_back(result.json()["row"]["nickname"]);
        };
    };
    client_->SignUpWithPassword("player-1", "password1", record("sign-up"));
    client_->ReadAccount(record("account"));
    client_->RegisterNickname("Scout", record("nickname"));
    client_->ReadAccount(record("account"));
    EXPECT_TRUE(client_->TokenAlive().succeeded());
    EXPECT_TRUE(order.empty());

    Pump();
    EXPECT_EQ(order, (std::vector<std::string>{"sign-up", "account", "nickname", "account"}));
    EXPECT_EQ(nicknames, (std::vector<nlohmann::json>{nullptr, "Scout"}));
}

TEST_F(EmbeddedGameServerTest, RefusalsCarryTheServiceStatusAndError) {
    const ServiceResult unknown =
        Answer([&](auto done) { client_->SignInWithPassword("nobody", "password1", done); });
    EXPECT_EQ(unknown.status(), ServiceResult::kStatusUnauthorized);
    EXPECT_FALSE(unknown.error().empty());

    // The desktop has no Google sign-in verifier: the service refuses the label.
    const ServiceResult google = Answer([&](auto done) { client_->SignInWithGoogleToken("id-token", "GPGS", done); });
    EXPECT_EQ(google.status(), ServiceResult::kStatusRefused);
    EXPECT_EQ(google.error(), "bad request");
    EXPECT_FALSE(client_->TokenAlive().succeeded());
}

TEST_F(EmbeddedGameServerTest, EachFileHoldsItsOwnAccounts) {
    ASSERT_TRUE(Answer([&](auto done) { client_->SignUpWithPassword("player-1", "password1", done); }).succeeded());
    const ServiceResult first = Answer([&](auto done) { client_->ReadAccount(done); });
    ASSERT_TRUE(first.succeeded()) << first.body();

    client_ = NewClient(dir_.path() / "other.sqlite");
    EXPECT_EQ(Answer([&](auto done) { client_->SignInWithPassword("player-1", "password1", done); }).status(),
              ServiceResult::kStatusUnauthorized);
    ASSERT_TRUE(Answer([&](auto done) { client_->SignUpWithPassword("player-1", "password1", done); }).succeeded());
    const ServiceResult second = Answer([&](auto done) { client_->ReadAccount(done); });
    ASSERT_TRUE(second.succeeded()) << second.body();
    EXPECT_NE(second.json()["row"]["inDate"], first.json()["row"]["inDate"]);
}

TEST_F(EmbeddedGameServerTest, SigningOutEndsTheSignInOnTheServiceUntilTheNextSignIn) {
    const auto signIn = [&] {
        return Answer([&](auto done) { client_->SignInWithPassword("traveller", "password1", done); }).succeeded();
    };
    ASSERT_TRUE(Answer([&](auto done) { client_->SignUpWithPassword("traveller", "password1", done); }).succeeded());
    // A second device of the same player, on the same file.
    std::unique_ptr<EmbeddedGameServer> tablet = NewClient(dir_.path() / "game.sqlite");
    std::swap(client_, tablet);
    ASSERT_TRUE(signIn());
    std::swap(client_, tablet);

    EXPECT_TRUE(Answer([&](auto done) { client_->SignOut(done); }).succeeded());
    EXPECT_FALSE(client_->TokenAlive().succeeded());
    EXPECT_EQ(Answer([&](auto done) { client_->ReadAccount(done); }).status(), ServiceResult::kStatusUnauthorized);
    EXPECT_TRUE(tablet->TokenAlive().succeeded());

    // Signed in again, and two hours later signed out everywhere from the tablet, whose lapsed
    // token is renewed first; this client's lapsed token can no longer be renewed.
    ASSERT_TRUE(signIn());
    now_ += kTwoHoursMs;
    std::swap(client_, tablet);
    EXPECT_TRUE(Answer([&](auto done) { client_->SignOutEverywhere(done); }).succeeded());
    EXPECT_FALSE(client_->TokenAlive().succeeded());
    std::swap(client_, tablet);
    EXPECT_FALSE(client_->RenewToken().succeeded());
}

TEST_F(EmbeddedGameServerTest, AFileThatCannotBeOpenedLeavesTheClientOffline) {
    client_ = NewClient(dir_.path() / "missing-folder" / "game.sqlite");
    const ServiceResult start = Answer([&](auto done) { client_->StartClient(done); });
    EXPECT_EQ(start.status(), ServiceResult::kStatusNoConnection);
    EXPECT_FALSE(client_->ClientReady());
    EXPECT_EQ(client_->ReadServerTime().status(), ServiceResult::kStatusNoConnection);
}

}  // namespace

// Once it closes early the client takes nothing more: an asynchronous request is dropped
// without an answer and never applied, and a synchronous one is refused at once instead of
// waiting for a worker that has ended. The file is left whole for the next client.
TEST_F(EmbeddedGameServerTest, AClosingClientDropsLaterRequestsAndRefusesSynchronousOnesAtOnce) {
    ASSERT_TRUE(Answer([&](auto done) { client_->SignUpWithPassword("player-1", "password1", done); }).succeeded());
    client_->CloseEarly();
    int answers = 0;
    client_->RegisterNickname("Scout", [&answers](const ServiceResult&) { ++answers; });
    EXPECT_EQ(client_->TokenAlive().status(), ServiceResult::kStatusNoConnection);
    client_.reset();
    runtime_.Frame(kFrameSeconds);
    EXPECT_EQ(answers, 0);

    client_ = NewClient(dir_.path() / "game.sqlite");
    EXPECT_TRUE(Answer([&](auto done) { client_->SignInWithPassword("player-1", "password1", done); }).succeeded());
    const ServiceResult account = Answer([&](auto done) { client_->ReadAccount(done); });
    EXPECT_TRUE(account.json()["row"]["nickname"].is_null()) << account.body();
}
