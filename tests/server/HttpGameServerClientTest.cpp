/*
 * Runs the game's HTTP client against a real backend in the same process and checks accounts,
 * rows, rankings, token renewal, connection failures and URL parsing. The fixture binds a loopback
 * port, serves it from a listener thread and keeps the service's clock in a variable the tests
 * move. An asynchronous request goes out over HTTP, its reply is waited for, and a hand-pumped
 * frame then delivers it to the callback. Synchronous calls return their result without a frame.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "backend/BackendHttpServer.h"
#include "backend/BackendService.h"
#include "engine/Runtime.h"
#include "server/HttpGameServerClient.h"
#include "support/TempDir.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr std::int64_t kStart = 1714564800000;        // 2024-05-01T12:00:00.000Z
constexpr std::int64_t kPastTokenLife = 3601 * 1000;  // ms: a sign-in token lasts an hour
// The LL on the first factor makes the whole product 64-bit: it comes to 2678400000, above the
// 32-bit limit of 2147483647.
constexpr std::int64_t kPastRenewal = 31LL * 24 * 3600 * 1000;  // ms: and is renewable 30 days
const std::string kLevelBoard = "5d0c7a3e-4b1f-4e8a-9f21-6a7c1e000001";  // ranks "Exp"
const std::string kTable = "character";

// A port on the loopback that nothing listens on: bound by the system's choice, then released.
int ReleasedPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port in the address is still zero, which lets the system choose one; getsockname then
    // writes the chosen port back into the same struct, in network byte order.
    const bool bound = ::bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                       ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(probe);
    return bound ? ntohs(address.sin_port) : -1;
}

// The real service on the wire on a loopback port the system picks, over a temporary folder,
// with the game's boards, the cheapest password hash and a clock the test moves; clients
// through the game's HTTP client, frames pumped by hand.
class HttpGameServerClientTest : public ::testing::Test {
protected:
    HttpGameServerClientTest() {
        backend::BackendOptions options;
        options.databaseFile = dir_.path() / "backend.sqlite";
        options.boardsFile = std::filesystem::path(OUTPOST_CONTENT_DIR) / "backend-boards.json";
        options.passwordLimits = backend::PasswordLimits::Minimum();
        // The service reads the time through this while the test thread moves it, hence the
        // atomic. The lambda keeps a pointer to the fixture, so the server must be stopped before
        // the fixture goes.
        options.clock = [this] { return now_.load(); };
        server_ = std::make_unique<backend::BackendHttpServer>(
            [options] { return std::make_unique<backend::BackendService>(options); });
        // Binding happens here and only the serving loop moves to the thread, so port_ is settled
        // before a test can build a client from it.
        port_ = server_->BindToAnyPort("127.0.0.1");
        EXPECT_GT(port_, 0);
        listener_ = std::thread([this] { server_->ListenAfterBind(); });
    }

    ~HttpGameServerClientTest() override {
        // Stop makes the serving loop return, which the join waits for. Joining first would block
        // forever, and destroying a thread that is still joinable ends the process.
        server_->Stop();
        listener_.join();
    }

    std::unique_ptr<HttpGameServerClient> NewClient() {
        return std::make_unique<HttpGameServerClient>(runtime_, "http://127.0.0.1:" + std::to_string(port_));
    }

    // Makes an asynchronous request and delivers its answer by the next frame.
    template <class Request>
    ServiceResult Answer(QueuedGameServerClient& client, Request request) {
        // The callback writes to this local by reference, so it has to run before the function
        // returns.
        std::optional<ServiceResult> answer;
        request([&answer](const ServiceResult& result) { answer = result; });
        EXPECT_FALSE(answer) << "answered inside the call";
        // The reply takes real time that frames do not measure, so wait for it first; the frame
        // then has something to deliver.
        client.WaitForAnswers();
        runtime_.Frame(kFrameSeconds);
        EXPECT_TRUE(answer) << "no answer after a frame";
        // An empty result instead of a crash on a missing answer: the expectation above has
        // already failed the test.
        return answer.value_or(ServiceResult());
    }

    // Signs a new account up with a nickname and a row holding `exp`; answers the row's inDate.
    std::string PlayerWithRow(HttpGameServerClient& client, const std::string& nickname, std::int32_t exp) {
        const ServiceResult signUp =
            Answer(client, [&](auto done) { client.SignUpWithPassword(nickname + "-id", "password1", done); });
        EXPECT_TRUE(signUp.succeeded()) << signUp.status() << " " << signUp.error();
        EXPECT_TRUE(Answer(client, [&](auto done) { client.RegisterNickname(nickname, done); }).succeeded());
        const ServiceResult inserted =
            Answer(client, [&](auto done) { client.InsertOwnRow(kTable, {{"Exp", exp}}, done); });
        EXPECT_TRUE(inserted.succeeded()) << inserted.body();
        return inserted.json().value("inDate", "");
    }

    // Expects exactly one row. On a failed read or an empty list it gives back a null value, which
    // a caller can still index by key, where element 0 of an empty array could not be used.
    nlohmann::json OwnRow(HttpGameServerClient& client) {
        const ServiceResult read = Answer(client, [&](auto done) { client.ReadOwnRows(kTable, done); });
        EXPECT_TRUE(read.succeeded()) << read.body();
        EXPECT_EQ(read.json().value("rows", nlohmann::json::array()).size(), 1u) << read.body();
        return read.succeeded() && !read.json()["rows"].empty() ? read.json()["rows"][0] : nlohmann::json();
    }

    std::atomic<std::int64_t> now_{kStart};
    int port_ = -1;
    engine::Runtime runtime_;

private:
    // Members are destroyed in reverse order, so the folder with the database outlives the server
    // that has it open.
    testing_support::TempDir dir_;
    std::unique_ptr<backend::BackendHttpServer> server_;
    std::thread listener_;
};

TEST_F(HttpGameServerClientTest, TwoAccountsEachSaveAndLoadOnlyTheirOwnRowAndShareTheBoard) {
    const auto alice = NewClient();
    const auto bob = NewClient();
    EXPECT_TRUE(Answer(*alice, [&](auto done) { alice->StartClient(done); }).succeeded());
    EXPECT_TRUE(alice->ClientReady());
    const std::string aliceRow = PlayerWithRow(*alice, "alice", 900);
    const std::string bobRow = PlayerWithRow(*bob, "bob", 300);
    ASSERT_FALSE(aliceRow.empty());
    ASSERT_NE(aliceRow, bobRow);

    EXPECT_EQ(ServiceResult::RowText(OwnRow(*alice)["inDate"]), aliceRow);
    EXPECT_EQ(ServiceResult::RowText(OwnRow(*bob)["inDate"]), bobRow);

    // Bob is signed in but names Alice's row. The answer is "404", as for a row that does not
    // exist, and her 900 must be unchanged.
    const ServiceResult trespass =
        Answer(*bob, [&](auto done) { bob->UpdateOwnRow(kTable, aliceRow, {{"Exp", 1}}, done); });
    EXPECT_EQ(trespass.status(), "404");
    EXPECT_FALSE(trespass.error().empty());
    EXPECT_EQ(ServiceResult::RowInt(OwnRow(*alice)["Exp"]), 900);

    // Nicknames clash regardless of case: "ALICE" is taken because "alice" is.
    const ServiceResult taken = Answer(*bob, [&](auto done) { bob->RegisterNickname("ALICE", done); });
    EXPECT_EQ(taken.status(), ServiceResult::kStatusConflict);
    const ServiceResult blank = Answer(*bob, [&](auto done) { bob->RegisterNickname(" ", done); });
    EXPECT_EQ(blank.status(), ServiceResult::kStatusRefused);
    EXPECT_NE(blank.detail().find("blank"), std::string::npos) << blank.body();

    // Bob's row was inserted with 300; raising the ranked column to 950 puts him above Alice's
    // 900, so she drops to rank 2.
    EXPECT_TRUE(bob->SetRankingColumn(kTable, "Exp", 950, bobRow).succeeded());
    const ServiceResult page = Answer(*alice, [&](auto done) { alice->ReadRankingPage(kLevelBoard, 10, 0, done); });
    ASSERT_TRUE(page.succeeded()) << page.body();
    const nlohmann::json& rows = page.json()["rows"];
    ASSERT_EQ(rows.size(), 2u) << page.body();
    EXPECT_EQ(rows[0]["nickname"], "bob");
    EXPECT_EQ(ServiceResult::RowLong(rows[0]["score"]), 950);
    EXPECT_EQ(rows[1]["nickname"], "alice");
    EXPECT_EQ(ServiceResult::RowLong(rows[1]["rank"]), 2);
    const ServiceResult own = Answer(*alice, [&](auto done) { alice->ReadOwnRank(kLevelBoard, done); });
    ASSERT_TRUE(own.succeeded()) << own.body();
    EXPECT_EQ(ServiceResult::RowLong(own.json()["rows"][0]["rank"]), 2);
}

// The phone's clock here is years ahead of the service's, so the client cannot renew ahead of
// time and relies on the "401": the request is renewed and sent once more.
TEST_F(HttpGameServerClientTest, ALapsedTokenIsRenewedAndTheRequestSentAgainUntilItCanNoLongerBe) {
    const auto client = NewClient();
    PlayerWithRow(*client, "scout", 10);
    EXPECT_TRUE(client->TokenAlive().succeeded());

    // One second past the hour. TokenAlive reports the lapse without renewing, so it must come
    // before OwnRow, whose read gets a "401", renews and is sent again. The second TokenAlive then
    // succeeds on the new token.
    now_ += kPastTokenLife;
    EXPECT_EQ(client->TokenAlive().status(), ServiceResult::kStatusUnauthorized);
    EXPECT_EQ(ServiceResult::RowInt(OwnRow(*client)["Exp"]), 10);
    EXPECT_TRUE(client->TokenAlive().succeeded());

    // 31 days on, the renewal period of 30 days is over as well. The read ends in "401" and an
    // explicit renewal fails too.
    now_ += kPastRenewal;
    EXPECT_EQ(Answer(*client, [&](auto done) { client->ReadOwnRows(kTable, done); }).status(),
              ServiceResult::kStatusUnauthorized);
    EXPECT_FALSE(client->RenewToken().succeeded());
}

TEST_F(HttpGameServerClientTest, NothingListeningAnswersNoConnection) {
    const int port = ReleasedPort();
    ASSERT_GT(port, 0);
    HttpGameServerClient client(runtime_, "http://127.0.0.1:" + std::to_string(port));
    const ServiceResult start = Answer(client, [&](auto done) { client.StartClient(done); });
    EXPECT_EQ(start.status(), ServiceResult::kStatusNoConnection);
    EXPECT_FALSE(start.error().empty());
    EXPECT_FALSE(client.ClientReady());
    EXPECT_EQ(client.ReadServerTime().status(), ServiceResult::kStatusNoConnection);
}

TEST(HttpGameServerClientUrlTest, OnlySchemeHostAndPortAreAccepted) {
    engine::Runtime runtime;
    for (const char* usable : {"http://127.0.0.1:8650", "http://localhost", "https://game.example.com/",
                               "http://[::1]:8650"}) {
        EXPECT_NO_THROW(HttpGameServerClient(runtime, usable)) << usable;
    }
    // Ports 0 and 65536 lie just outside the valid 1 to 65535. A lone trailing slash is accepted
    // above, but a real path such as "/v1" is not, and an IPv6 host needs a closed, non-empty pair
    // of brackets.
    for (const char* unusable :
         {"", "127.0.0.1:8650", "ftp://127.0.0.1", "http://", "http://:8650", "http://host:0", "http://host:65536",
          "http://host:port", "http://host:", "http://host/v1", "http://user@host", "http://[::1", "http://[]:80",
          "http://host name"}) {
        EXPECT_THROW(HttpGameServerClient(runtime, unusable), std::invalid_argument) << unusable;
    }
}

}  // namespace
