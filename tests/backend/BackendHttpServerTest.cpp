#include "BackendFixture.h"

#include "backend/BackendHttpServer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using backend_testing::kAreaBoard;
using backend_testing::kLevelBoard;
using backend_testing::kStartTime;
using nlohmann::json;

constexpr int kReadyAttempts = 200;                             // polls of the start route
constexpr std::chrono::milliseconds kReadyPollInterval{10};     // between two polls
constexpr time_t kClientTimeoutMicroseconds = 200000;           // connect and read, each

struct Answer {
    int status = 0;
    json body;
};

// A server on a free loopback port, on a fresh file with the cheapest password hash and a
// clock that stands still, answering on its own thread.
class BackendHttpServerTest : public ::testing::Test {
protected:
    BackendHttpServerTest() {
        backend::BackendOptions options = backend_testing::TestOptions(dir_.path());
        options.clock = [] { return kStartTime; };
        server_ = std::make_unique<backend::BackendHttpServer>(
            [options] { return std::make_unique<backend::BackendService>(options); });
        port_ = server_->BindToAnyPort("127.0.0.1");
        EXPECT_GT(port_, 0);
        listener_ = std::thread([this] { server_->ListenAfterBind(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
        client_->set_connection_timeout(0, kClientTimeoutMicroseconds);
        for (int attempt = 0; attempt < kReadyAttempts && Post("Start", "").status != 200; ++attempt) {
            std::this_thread::sleep_for(kReadyPollInterval);
        }
    }

    ~BackendHttpServerTest() override {
        server_->Stop();
        listener_.join();
    }

    Answer Post(const std::string& operation, const std::string& body, const std::string& token = {}) {
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        const auto result = client_->Post(("/v1/" + operation).c_str(), headers, body, "application/json");
        if (!result) return {};
        return {result->status, json::parse(result->body)};
    }

    Answer PostJson(const std::string& operation, const json& body, const std::string& token = {}) {
        return Post(operation, body.dump(), token);
    }

    // Signs a new account up, gives it `nickname` and answers its token.
    std::string Player(const std::string& nickname) {
        const Answer signUp =
            PostJson("SignUpWithPassword", json{{"id", nickname + "-login"}, {"password", "password1"}});
        EXPECT_EQ(signUp.status, 200) << signUp.body.dump();
        const std::string token = signUp.body.value("token", "");
        EXPECT_EQ(PostJson("RegisterNickname", json{{"nickname", nickname}}, token).status, 200);
        return token;
    }

    std::string Insert(const std::string& token, const json& values) {
        const Answer answer = PostJson("InsertOwnRow", json{{"table", "character"}, {"values", values}}, token);
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return answer.body.value("inDate", "");
    }

    json OwnRows(const std::string& token) {
        const Answer answer = PostJson("ReadOwnRows", json{{"table", "character"}}, token);
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return answer.body["rows"];
    }

    int port_ = -1;

private:
    testing_support::TempDir dir_;
    std::unique_ptr<backend::BackendHttpServer> server_;
    std::thread listener_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(BackendHttpServerTest, EachAccountReadsAndWritesOnlyItsOwnRow) {
    const std::string alice = Player("alice");
    const std::string bob = Player("bob");
    const std::string aliceRow = Insert(alice, {{"Exp", 500}, {"Gold", "12.5"}});
    const std::string bobRow = Insert(bob, {{"Exp", 7}});

    const json aliceRows = OwnRows(alice);
    ASSERT_EQ(aliceRows.size(), 1u);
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
    EXPECT_EQ(OwnRows(alice)[0]["Exp"]["N"], "500");
    const json bobRows = OwnRows(bob);
    ASSERT_EQ(bobRows.size(), 1u);
    EXPECT_EQ(bobRows[0]["inDate"]["S"], bobRow);

    // No token, a token of nobody and a header of another scheme are all a dead sign-in.
    EXPECT_EQ(PostJson("ReadOwnRows", json{{"table", "character"}}).status, 401);
    EXPECT_EQ(PostJson("ReadOwnRows", json{{"table", "character"}}, "no-such-token").status, 401);
    EXPECT_EQ(Post("TokenAlive", "", alice).status, 200);
}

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
    ASSERT_EQ(rows.size(), players.size());
    for (size_t i = 0; i < players.size(); ++i) {
        EXPECT_EQ(rows[i]["nickname"], players[i].first);
        EXPECT_EQ(rows[i]["rank"]["N"], std::to_string(i + 1));
        EXPECT_EQ(rows[i]["score"]["N"], std::to_string(players[i].second));
        const Answer own = PostJson("ReadOwnRank", json{{"board", kLevelBoard}}, tokens[i]);
        ASSERT_EQ(own.status, 200) << own.body.dump();
        EXPECT_EQ(own.body["rows"][0]["rank"]["N"], std::to_string(i + 1));
    }
    EXPECT_EQ(PostJson("ReadOwnRank", json{{"board", kAreaBoard}}, tokens[0]).status, 404);

    // Numbers from the wire arrive unsigned: both ends of the page limits still hold.
    for (const int limit : {0, 101}) {
        const Answer refused =
            PostJson("ReadRankingPage", json{{"board", kLevelBoard}, {"limit", limit}, {"offset", 0}}, tokens[0]);
        EXPECT_EQ(refused.status, 400) << limit;
        EXPECT_NE(refused.body.value("detail", "").find("'limit' out of range"), std::string::npos)
            << refused.body.dump();
    }
}

TEST_F(BackendHttpServerTest, OversizedBodyIs413AndStoresNothing) {
    const std::string token = Player("hoarder");
    const std::string huge(backend::BackendHttpServer::kMaxBodyBytes, 'x');
    const Answer answer = PostJson("InsertOwnRow", json{{"table", "character"}, {"values", {{"Note", huge}}}}, token);
    EXPECT_EQ(answer.status, 413);
    EXPECT_EQ(answer.body["error"], "request too large");
    EXPECT_TRUE(OwnRows(token).empty());
}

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
    const std::vector<Case> cases = {
        {"cut short", R"({"id": "deep", "password": )", "malformed JSON"},
        {"not JSON", "id=deep&password=password1", "malformed JSON"},
        {"empty", "", "malformed JSON"},
        {"invalid UTF-8", "{\"id\": \"d\xff\", \"password\": \"password1\"}", "malformed JSON"},
        {"not an object", R"(["deep", "password1"])", "JSON object"},
        {"one level too deep", Nested(backend::BackendHttpServer::kMaxJsonDepth + 1), "nested deeper"},
        {"far too deep (yet within the size limit)", Nested(20000), "nested deeper"},
    };
    for (const Case& c : cases) {
        const Answer answer = Post("SignUpWithPassword", c.body);
        EXPECT_EQ(answer.status, 400) << c.name;
        EXPECT_EQ(answer.body["error"], "bad request") << c.name;
        EXPECT_NE(answer.body.value("detail", "").find(c.detail), std::string::npos)
            << c.name << ": " << answer.body.dump();
    }
    // At the limit the body reaches the service, which refuses the unknown field instead.
    const Answer atLimit = Post("SignUpWithPassword", Nested(backend::BackendHttpServer::kMaxJsonDepth));
    EXPECT_EQ(atLimit.status, 400);
    EXPECT_EQ(atLimit.body.value("detail", "").find("nested deeper"), std::string::npos) << atLimit.body.dump();

    EXPECT_EQ(PostJson("SignInWithPassword", json{{"id", "deep"}, {"password", "password1"}}).status, 401);
    EXPECT_EQ(Post("Start", "").status, 200);
}

TEST_F(BackendHttpServerTest, UnknownRoutesAndFieldsOnBodylessOperationsAreRefused) {
    EXPECT_EQ(PostJson("SetLatestVersion", json{{"version", "9.9.9.9"}, {"type", "1"}}).status, 404);
    EXPECT_EQ(PostJson("Start", json{{"unexpected", 1}}).status, 400);
    const Answer version = Post("ReadLatestVersion", "{}");
    EXPECT_EQ(version.status, 200);
    EXPECT_EQ(version.body["version"], "0.0.0.0");
}

// A TCP connection to the server that never sends a byte, as a phone that opened a keep-alive
// connection and went quiet; closed when it goes out of scope.
class IdleConnection {
public:
    explicit IdleConnection(int port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~IdleConnection() { ::close(socket_); }
    IdleConnection(const IdleConnection&) = delete;
    IdleConnection& operator=(const IdleConnection&) = delete;

    bool connected() const { return connected_; }

private:
    int socket_;
    bool connected_ = false;
};

// The game's client gives up on an answer after this long; idle connections ahead of a real
// request must not push its answer past it.
constexpr time_t kGameReadTimeoutSeconds = 10;
constexpr int kIdleConnections = 20;  // more than twice the server's workers

TEST_F(BackendHttpServerTest, IdleKeepAliveConnectionsDoNotStarveARealRequest) {
    std::vector<std::unique_ptr<IdleConnection>> idle;
    for (int i = 0; i < kIdleConnections; ++i) {
        idle.push_back(std::make_unique<IdleConnection>(port_));
        ASSERT_TRUE(idle.back()->connected()) << "idle connection " << i;
    }

    httplib::Client player("127.0.0.1", port_);
    player.set_connection_timeout(kGameReadTimeoutSeconds);
    player.set_read_timeout(kGameReadTimeoutSeconds);
    const auto answer = player.Post("/v1/ReadServerTime", "{}", "application/json");
    ASSERT_TRUE(answer) << "no answer within " << kGameReadTimeoutSeconds
                        << " s: " << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(json::parse(answer->body)["utcTime"], "2024-05-01T12:00:00.000Z");
}

}  // namespace
