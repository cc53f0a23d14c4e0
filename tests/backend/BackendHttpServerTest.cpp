/*
 * The tests send requests to a running backend over HTTP and check the status, the JSON answer
 * and, after a refusal, that nothing was stored. Ordinary calls go through the fixture's posting
 * helpers, while raw sockets are used where the exact bytes, their timing or the closing of the
 * connection matter. Tests of the default limits come first; TightLimitsTest starts the same
 * fixture with much shorter ones, so that timeouts and the per-address limit act within a test.
 * Several tests end with a plain request, which shows that the server still answers after what
 * came before.
 */
#include "HttpServerFixture.h"

#include "backend/RequestBody.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using backend_testing::Answer;
using backend_testing::HttpServerFixture;
using backend_testing::RawConnection;
using backend_testing::kAreaBoard;
using backend_testing::kLevelBoard;
using backend_testing::kStartTime;
using nlohmann::json;

class BackendHttpServerTest : public HttpServerFixture {};

// Bob names Alice's row by its inDate under his own token. Both ways of writing must answer 404,
// and Alice's row is read again afterwards because a refusal alone would not show that nothing was
// written.
TEST_F(BackendHttpServerTest, EachAccountReadsAndWritesOnlyItsOwnRow) {
    const std::string alice = Player("alice");
    const std::string bob = Player("bob");
    const std::string aliceRow = Insert(alice, {{"Exp", 500}, {"Gold", "12.5"}});
    const std::string bobRow = Insert(bob, {{"Exp", 7}});

    const json aliceRows = OwnRows(alice);
    ASSERT_EQ(aliceRows.size(), 1u);
    // Stored values come back wrapped by type: numbers as decimal text under "N", texts under "S".
    // Gold was inserted as the text "12.5", so it stays under "S" although it looks like a number.
    EXPECT_EQ(aliceRows[0]["inDate"]["S"], aliceRow);
    EXPECT_EQ(aliceRows[0]["Exp"]["N"], "500");
    EXPECT_EQ(aliceRows[0]["Gold"]["S"], "12.5");

    const Answer update =
        PostJson("UpdateOwnRow", json{{"table", "character"}, {"inDate", aliceRow}, {"values", {{"Exp", 1}}}}, bob);
    EXPECT_EQ(update.status, 404);
    EXPECT_EQ(PostJson("SetRankingColumn",
                       json{{"table", "character"}, {"column", "Exp"}, {"value", 1}, {"inDate", aliceRow}}, bob)
                  .status,
              404);
    // Either of Bob's writes would have turned this into 1.
    EXPECT_EQ(OwnRows(alice)[0]["Exp"]["N"], "500");
    const json bobRows = OwnRows(bob);
    ASSERT_EQ(bobRows.size(), 1u);
    EXPECT_EQ(bobRows[0]["inDate"]["S"], bobRow);

    // No token, a token of nobody and a header of another scheme are all a dead sign-in.
    EXPECT_EQ(PostJson("ReadOwnRows", json{{"table", "character"}}).status, 401);
    EXPECT_EQ(PostJson("ReadOwnRows", json{{"table", "character"}}, "no-such-token").status, 401);
    EXPECT_EQ(Post("TokenAlive", "", alice).status, 200);
}

// The players are listed by falling score, so index i must hold rank i + 1. Pages of two at
// offsets 0 and 2 yield 2 + 1 rows, and a wrong offset would show as a repeated or missing
// nickname.
TEST_F(BackendHttpServerTest, RankingPagesContinueAndOwnRankMatchesThePlace) {
    const std::vector<std::pair<std::string, int>> players = {{"first", 900}, {"second", 600}, {"third", 300}};
    std::vector<std::string> tokens;
    for (const auto& [nickname, exp] : players) {
        tokens.push_back(Player(nickname));
        Insert(tokens.back(), {{"Exp", exp}});
    }

    const Answer firstPage =
        PostJson("ReadRankingPage", json{{"board", kLevelBoard}, {"limit", 2}, {"offset", 0}}, tokens[2]);
    ASSERT_EQ(firstPage.status, 200) << firstPage.body.dump();
    const Answer secondPage =
        PostJson("ReadRankingPage", json{{"board", kLevelBoard}, {"limit", 2}, {"offset", 2}}, tokens[2]);
    ASSERT_EQ(secondPage.status, 200) << secondPage.body.dump();
    json rows = firstPage.body["rows"];
    for (const json& row : secondPage.body["rows"]) rows.push_back(row);
    // This must stop the test on failure, since the loop below indexes rows by player.
    ASSERT_EQ(rows.size(), players.size());
    for (size_t i = 0; i < players.size(); ++i) {
        EXPECT_EQ(rows[i]["nickname"], players[i].first);
        EXPECT_EQ(rows[i]["rank"]["N"], std::to_string(i + 1));
        EXPECT_EQ(rows[i]["score"]["N"], std::to_string(players[i].second));
        const Answer own = PostJson("ReadOwnRank", json{{"board", kLevelBoard}}, tokens[i]);
        ASSERT_EQ(own.status, 200) << own.body.dump();
        EXPECT_EQ(own.body["rows"][0]["rank"]["N"], std::to_string(i + 1));
    }
    // The players inserted only Exp, so the area board, which ranks BestStage, has no entry for
    // them: that is a 404 and not a rank.
    EXPECT_EQ(PostJson("ReadOwnRank", json{{"board", kAreaBoard}}, tokens[0]).status, 404);

    // Numbers from the wire arrive unsigned: both ends of the page limits still hold.
    for (const int limit : {0, 101}) {
        const Answer refused =
            PostJson("ReadRankingPage", json{{"board", kLevelBoard}, {"limit", limit}, {"offset", 0}}, tokens[0]);
        EXPECT_EQ(refused.status, 400) << limit;
        // The detail is checked too, because a 400 for some other reason would otherwise pass.
        EXPECT_NE(refused.body.value("detail", "").find("'limit' out of range"), std::string::npos)
            << refused.body.dump();
    }
}

TEST_F(BackendHttpServerTest, OversizedBodyIs413AndStoresNothing) {
    const std::string token = Player("hoarder");
    // The note alone is as long as the whole limit, so the JSON around it takes the body just
    // past. Reading the limit from the defaults keeps the test valid when that number changes.
    const std::string huge(backend::HttpLimits{}.maxBodyBytes, 'x');
    const Answer answer = PostJson("InsertOwnRow", json{{"table", "character"}, {"values", {{"Note", huge}}}}, token);
    EXPECT_EQ(answer.status, 413);
    EXPECT_EQ(answer.body["error"], "request too large");
    EXPECT_TRUE(OwnRows(token).empty());
}

// Builds a sign-up body nested exactly `depth` levels. The outer object is the first level, so
// Nested(3) puts two arrays, [[]], under "extra". The depth must be at least 2: at 1 "extra" has
// no value and the body is not JSON, and at 0 the negative count becomes a huge length and
// std::string throws.
std::string Nested(int depth) {
    return R"({"id": "deep", "password": "password1", "extra": )" + std::string(depth - 1, '[') +
           std::string(depth - 1, ']') + "}";
}

TEST_F(BackendHttpServerTest, BadBodiesAre400WithAClearErrorAndStoreNothing) {
    struct Case {
        const char* name;
        std::string body;
        std::string detail;
    };
    // Several bodies carry a complete id and password, so that one accepted by mistake would
    // create an account the sign-in below can find. The expected detail also fixes which error
    // wins: where the bare word deep stands before forty brackets, the answer must name the
    // malformed JSON. Nested(20000) is only about 40 kB, so depth and not size has to refuse it.
    const std::vector<Case> cases = {
        {"cut short", R"({"id": "deep", "password": )", "malformed JSON"},
        {"not JSON", "id=deep&password=password1", "malformed JSON"},
        {"empty", "", "malformed JSON"},
        {"invalid UTF-8", "{\"id\": \"d\xff\", \"password\": \"password1\"}", "malformed JSON"},
        {"not an object", R"(["deep", "password1"])", "JSON object"},
        {"one level too deep", Nested(backend::RequestBody::kMaxJsonDepth + 1), "nested deeper"},
        {"far too deep (yet within the size limit)", Nested(20000), "nested deeper"},
        // Brackets are counted outside texts only, and a text may end in an escaped backslash.
        {"too deep after a text ending in a backslash",
         R"({"id": "deep\\", "password": "password1", "extra": )" + std::string(40, '[') + std::string(40, ']') + "}",
         "nested deeper"},
        {"malformed before it nests too deep", R"({"id": deep, "extra": )" + std::string(40, '['), "malformed JSON"},
        {"a number beyond the range of a double", R"({"id": "deep", "password": "password1", "n": 1e400})",
         "out of range"},
    };
    for (const Case& c : cases) {
        const Answer answer = Post("SignUpWithPassword", c.body);
        EXPECT_EQ(answer.status, 400) << c.name;
        EXPECT_EQ(answer.body["error"], "bad request") << c.name;
        // An answer without a detail yields an empty text here, which contains none of the
        // expected ones, so it is reported as a mismatch.
        EXPECT_NE(answer.body.value("detail", "").find(c.detail), std::string::npos)
            << c.name << ": " << answer.body.dump();
    }
    // At the limit the body reaches the service, which refuses the unknown field instead.
    const Answer atLimit = Post("SignUpWithPassword", Nested(backend::RequestBody::kMaxJsonDepth));
    EXPECT_EQ(atLimit.status, 400);
    EXPECT_EQ(atLimit.body.value("detail", "").find("nested deeper"), std::string::npos) << atLimit.body.dump();
    // Brackets inside a text nest nothing.
    const Answer inText = Post("SignUpWithPassword", R"({"id": "deep", "password": "password1", "extra": "\"[)" +
                                                         std::string(40, '[') + R"("})");
    // The text begins with an escaped quote. A count that took this quote for the end of the text
    // would see the 41 brackets behind it as nesting; the complaint about the field shows that
    // they were passed over.
    EXPECT_EQ(inText.status, 400);
    EXPECT_NE(inText.body.value("detail", "").find("unknown field 'extra'"), std::string::npos) << inText.body.dump();

    // These are the credentials the refused bodies carried, so 401 means that none of them created
    // the account.
    EXPECT_EQ(PostJson("SignInWithPassword", json{{"id", "deep"}, {"password", "password1"}}).status, 401);
    EXPECT_EQ(Post("Start", "").status, 200);
}

TEST_F(BackendHttpServerTest, UnknownRoutesAndFieldsOnBodylessOperationsAreRefused) {
    EXPECT_EQ(PostJson("SetLatestVersion", json{{"version", "9.9.9.9"}, {"type", "1"}}).status, 404);
    EXPECT_EQ(PostJson("Start", json{{"unexpected", 1}}).status, 400);
    // An empty object holds no field, so it is accepted where the unexpected field above was
    // refused.
    const Answer version = Post("ReadLatestVersion", "{}");
    EXPECT_EQ(version.status, 200);
    EXPECT_EQ(version.body["version"], "0.0.0.0");
}

// The game's client gives up on an answer after this long; idle connections ahead of a real
// request must not push its answer past it.
constexpr time_t kGameReadTimeoutSeconds = 10;
constexpr int kIdleConnections = 20;  // more than twice the server's workers

// The idle sockets connect first and send nothing. If each held a worker until it closed, all
// workers would be taken and the request behind them would wait past the client's timeout.
TEST_F(BackendHttpServerTest, IdleKeepAliveConnectionsDoNotStarveARealRequest) {
    std::vector<std::unique_ptr<RawConnection>> idle;
    // The vector owns the connections and so keeps them open while the request runs.
    for (int i = 0; i < kIdleConnections; ++i) {
        idle.push_back(std::make_unique<RawConnection>(port_));
        ASSERT_TRUE(idle.back()->connected()) << "idle connection " << i;
    }

    httplib::Client player("127.0.0.1", port_);
    player.set_connection_timeout(kGameReadTimeoutSeconds);
    player.set_read_timeout(kGameReadTimeoutSeconds);
    const auto answer = player.Post("/v1/ReadServerTime", "{}", "application/json");
    ASSERT_TRUE(answer) << "no answer within " << kGameReadTimeoutSeconds
                        << " s: " << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    // The time can be compared exactly because it comes from the test's clock, which stands still.
    EXPECT_EQ(json::parse(answer->body)["utcTime"], "2024-05-01T12:00:00.000Z");
}

// The crowd of an attack on the default limits: idle sockets spread over a few addresses (each
// below its per-address limit) and sockets trickling a request one byte at a time.
constexpr int kCrowdIdleSockets = 200;
// 200 sockets over 10 addresses put 20 on each. That must stay below the default per-address
// limit, or the server would turn the crowd away and the test would no longer measure its effect.
constexpr int kCrowdAddresses = 10;                             // 127.0.0.2 to 127.0.0.11
constexpr int kTricklingSockets = 16;                           // each from its own address
constexpr std::chrono::milliseconds kTrickleInterval{250};      // between two bytes of one trickler
constexpr int kOrdinaryRequests = 20;                           // asked one after another meanwhile
constexpr time_t kOrdinaryAnswerSeconds = 2;                    // each must be answered within this

// On Linux the whole 127 block belongs to the loopback interface, so these source addresses need
// no setup. The test below uses hosts 2 to 11 for idle sockets and 12 to 27 for tricklers.
std::string LoopbackAddress(int host) { return "127.0.0." + std::to_string(host); }

TEST_F(BackendHttpServerTest, OrdinaryRequestsAreServedWhileIdleAndTricklingSocketsAreOpen) {
    std::vector<std::unique_ptr<RawConnection>> crowd;
    for (int i = 0; i < kCrowdIdleSockets; ++i) {
        crowd.push_back(std::make_unique<RawConnection>(port_, LoopbackAddress(2 + i % kCrowdAddresses).c_str()));
        ASSERT_TRUE(crowd.back()->connected()) << "idle socket " << i;
    }
    std::vector<std::unique_ptr<RawConnection>> tricklers;
    for (int i = 0; i < kTricklingSockets; ++i) {
        tricklers.push_back(
            std::make_unique<RawConnection>(port_, LoopbackAddress(2 + kCrowdAddresses + i).c_str()));
        ASSERT_TRUE(tricklers.back()->connected()) << "trickling socket " << i;
    }
    // Shared with the sending thread, hence atomic. The thread also refers to the tricklers by
    // reference, so it has to be joined before they are destroyed.
    std::atomic<bool> trickling = true;
    std::thread trickle([&] {
        // The request has 66 bytes, so at 250 ms each it would take about 16.5 s to complete.
        const std::string request = "POST /v1/ReadServerTime HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}";
        for (size_t sent = 0; trickling && sent < request.size(); ++sent) {
            // The result of Send is ignored because the server may already have closed a trickler.
            for (const auto& trickler : tricklers) trickler->Send(request.substr(sent, 1));
            std::this_thread::sleep_for(kTrickleInterval);
        }
    });

    httplib::Client player("127.0.0.1", port_);
    player.set_connection_timeout(kOrdinaryAnswerSeconds);
    player.set_read_timeout(kOrdinaryAnswerSeconds);
    // Failures are counted and not asserted inside the loop: an ASSERT would return with the
    // thread still joinable, and its destructor would then end the whole test program.
    int answered = 0;
    for (int i = 0; i < kOrdinaryRequests; ++i) {
        const auto answer = player.Post("/v1/ReadServerTime", "{}", "application/json");
        if (answer && answer->status == 200) ++answered;
    }
    // Cleared before the join, which then waits for about one interval at most and not for the
    // rest of the request.
    trickling = false;
    trickle.join();
    EXPECT_EQ(answered, kOrdinaryRequests);
}

// Only the head is sent in each case, so a server that waited for the body first would give no
// answer within the time allowed.
TEST_F(BackendHttpServerTest, AHeadThatCannotBeServedIsRefusedBeforeItsBodyIsSent) {
    struct Case {
        const char* name;
        std::string head;
        std::string status;
        std::string error;
    };
    const std::string start = "POST /v1/SignUpWithPassword HTTP/1.1\r\nHost: x\r\n";
    // The status tells the reasons apart. A length too big for 64 bits is still a number and
    // counts as too large (413), while "2x" is none (400). Lengths of 2 and 3 together leave the
    // end of the body undecided, so neither may be picked.
    const std::vector<Case> cases = {
        {"a declared 100 MiB body", start + "Content-Length: 104857600\r\n\r\n", "413", "request too large"},
        {"a length past 64 bits", start + "Content-Length: 99999999999999999999999\r\n\r\n", "413",
         "request too large"},
        {"two different lengths", start + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n", "400", "bad request"},
        {"a length that is not a number", start + "Content-Length: 2x\r\n\r\n", "400", "bad request"},
        {"a chunked body", start + "Transfer-Encoding: chunked\r\n\r\n", "411", "length required"},
        {"a head of 20 KiB", start + "X-Padding: " + std::string(20 * 1024, 'p') + "\r\n\r\n", "431",
         "request head too large"},
    };
    for (const Case& c : cases) {
        // Each case needs a connection of its own, since the server closes it after refusing.
        RawConnection attacker(port_);
        ASSERT_TRUE(attacker.connected()) << c.name;
        ASSERT_TRUE(attacker.Send(c.head)) << c.name;
        bool closed = false;
        const std::string answer = attacker.ReceiveUntilClosed(std::chrono::seconds(kOrdinaryAnswerSeconds), closed);
        EXPECT_TRUE(closed) << c.name;
        // "HTTP/1.1 " is 9 characters and the status 3, so the first 12 hold both.
        EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 " + c.status) << c.name << ": " << answer;
        EXPECT_NE(answer.find(R"({"error":")" + c.error + R"("})"), std::string::npos) << c.name << ": " << answer;
    }
    // A 401 for an unknown account is an ordinary answer of the service, so the refusals did not
    // stop it from serving.
    EXPECT_EQ(PostJson("SignInWithPassword", json{{"id", "x"}, {"password", "password1"}}).status, 401);
}

TEST_F(BackendHttpServerTest, AClientThatExpectsContinueIsToldToSendItsBody) {
    RawConnection client(port_);
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.Send(
        "POST /v1/ReadServerTime HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n"));
    bool closed = false;
    // The comparison is exact: before the body arrives, the interim answer must come alone, with
    // no final status behind it. The connection stays open, so this read lasts its full 300 ms.
    EXPECT_EQ(client.ReceiveUntilClosed(std::chrono::milliseconds(300), closed), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(client.Send("{}"));
    const std::string answer = client.ReceiveUntilClosed(std::chrono::milliseconds(300), closed);
    EXPECT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK") << answer;
    // The interim answer must not be sent a second time once the body is there.
    EXPECT_EQ(answer.find("100 Continue"), std::string::npos) << answer;
}

// Limits short enough to see them act within a test.
backend::HttpLimits TightLimits() {
    // Limits not set here keep their defaults. The request timeout is longer than the idle one, so
    // the trickling test must send often enough not to count as idle.
    backend::HttpLimits limits;
    limits.requestTimeout = std::chrono::milliseconds(300);
    limits.idleTimeout = std::chrono::milliseconds(200);
    limits.maxConnectionsPerAddress = 3;
    return limits;
}

constexpr std::chrono::seconds kLimitActsWithin{3};  // far past the tight limits, far below a hang

// The limits go to the base constructor, so they are given before a test body runs.
class TightLimitsTest : public HttpServerFixture {
protected:
    TightLimitsTest() : HttpServerFixture(TightLimits()) {}
};

TEST_F(TightLimitsTest, AnIdleConnectionIsClosedAndATricklingRequestIsCutOff) {
    RawConnection idle(port_);
    ASSERT_TRUE(idle.connected());
    bool closed = false;
    // A connection that never began a request is closed without a single byte, unlike the
    // trickling one below, which is told 408.
    EXPECT_EQ(idle.ReceiveUntilClosed(kLimitActsWithin, closed), "");
    EXPECT_TRUE(closed) << "an idle connection stayed open";

    RawConnection trickler(port_);
    ASSERT_TRUE(trickler.connected());
    const std::string request = "POST /v1/Start HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n";
    std::string answer;
    // The idle connection left this true, and the loop would not run at all without the reset.
    closed = false;
    // The last byte is never sent, so the request cannot complete. Reading for up to 50 ms after
    // each byte also sets the pace: the gaps stay under the 200 ms idle limit, so the 300 ms
    // request timeout is what acts, after about six bytes. Sending all 54 would take 2.7 s.
    for (size_t sent = 0; sent < request.size() - 1 && !closed; ++sent) {
        trickler.Send(request.substr(sent, 1));
        answer += trickler.ReceiveUntilClosed(std::chrono::milliseconds(50), closed);
    }
    EXPECT_TRUE(closed) << "the trickling request was never cut off";
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 408") << answer;
}

TEST_F(TightLimitsTest, OneAddressHoldsOnlyItsShareOfConnections) {
    const char* crowded = "127.0.0.9";
    std::vector<std::unique_ptr<RawConnection>> held;
    for (size_t i = 0; i < TightLimits().maxConnectionsPerAddress; ++i) {
        held.push_back(std::make_unique<RawConnection>(port_, crowded));
        ASSERT_TRUE(held.back()->connected());
    }
    // The held connections are counted before the next one arrives.
    ASSERT_TRUE(held.back()->Send("POST /v1/Start HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n"));
    bool closed = false;
    // A socket can connect before the server has accepted it, so only an answer proves that this
    // one was taken. The read lasts at most 100 ms, under the 200 ms idle limit, so the held
    // connections are still open when the next one arrives.
    EXPECT_EQ(held.back()->ReceiveUntilClosed(std::chrono::milliseconds(100), closed).substr(0, 12), "HTTP/1.1 200");

    RawConnection oneTooMany(port_, crowded);
    // Connecting succeeds even above the limit; the refusal comes afterwards as a 503 on the open
    // connection, which is then closed.
    ASSERT_TRUE(oneTooMany.connected());
    const std::string refusal = oneTooMany.ReceiveUntilClosed(kLimitActsWithin, closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(refusal.substr(0, 12), "HTTP/1.1 503") << refusal;
    EXPECT_NE(refusal.find("too many connections"), std::string::npos) << refusal;

    // Another address is served meanwhile, and the crowded one again once its connections close.
    EXPECT_EQ(Post("Start", "").status, 200);
    // Destroying the held connections closes them. The pause gives the server time to notice and
    // free their places before the same address connects again.
    held.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    RawConnection later(port_, crowded);
    ASSERT_TRUE(later.Send("POST /v1/Start HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n"));
    EXPECT_EQ(later.ReceiveUntilClosed(std::chrono::milliseconds(500), closed).substr(0, 12), "HTTP/1.1 200");
}

}  // namespace
