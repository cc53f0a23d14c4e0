// Three outpost-backend processes on one PostgreSQL database, and clients that send each request
// to the next instance in turn: whatever one instance wrote (sessions, renewals, blocks, rate
// limits, rows, ranking entries) every other one answers from at once.

#include "BackendFixture.h"

#include "backend/PostgresDatabase.h"
#include "support/ChildProcess.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <latch>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using backend_testing::Storage;
using backend_testing::TestStorage;
using nlohmann::json;

constexpr int kInstances = 3;
constexpr int kAccountAttempts = 3;                      // the instances' per-account limit
constexpr int kPollAttempts = 500;                       // polls while an instance starts
constexpr std::chrono::milliseconds kPollInterval{20};  // between two polls
constexpr time_t kClientTimeoutSeconds = 10;            // a request, under load included

// A prefix and a number, as the names of players and columns.
std::string Named(const std::string& prefix, int number) {
    std::string name = prefix;
    name += std::to_string(number);
    return name;
}

struct Answer {
    int status = 0;
    json body;
    std::string retryAfter;
};

// The three instances, started on the test's schema and stopped when the test ends.
class Instances {
public:
    explicit Instances(const TestStorage& storage) {
        const backend::BackendOptions options = storage.Options();
        for (int i = 0; i < kInstances; ++i) {
            const int port = testing_support::FreeLoopbackPort();
            ports_.push_back(port);
            children_.push_back(testing_support::Spawn(
                {OUTPOST_BACKEND_BINARY, "--listen", "127.0.0.1:" + std::to_string(port), "--database",
                 options.postgresUrl, "--boards", options.boardsFile.string(), "--account-attempts",
                 std::to_string(kAccountAttempts)},
                (storage.dir() / (Named("instance-", i) + ".log")).string()));
        }
        for (const int port : ports_) {
            httplib::Client client("127.0.0.1", port);
            bool ready = false;
            for (int attempt = 0; attempt < kPollAttempts && !ready; ++attempt) {
                const auto answer = client.Post("/v1/Start", "", "application/json");
                ready = answer && answer->status == 200;
                if (!ready) std::this_thread::sleep_for(kPollInterval);
            }
            EXPECT_TRUE(ready) << "instance on port " << port << " never answered";
        }
    }
    ~Instances() {
        for (const pid_t child : children_) ::kill(child, SIGTERM);
        for (const pid_t child : children_) testing_support::WaitForExit(child);
    }

    int port(int instance) const { return ports_[static_cast<size_t>(instance % kInstances)]; }

private:
    std::vector<int> ports_;
    std::vector<pid_t> children_;
};

// A client that sends each request to the next instance in turn.
class RotatingClient {
public:
    explicit RotatingClient(const Instances& instances, int first = 0) {
        for (int i = 0; i < kInstances; ++i) {
            clients_.push_back(std::make_unique<httplib::Client>("127.0.0.1", instances.port(first + i)));
            clients_.back()->set_read_timeout(kClientTimeoutSeconds, 0);
        }
    }

    Answer Post(const std::string& operation, const json& body, const std::string& token = {}) {
        return PostTo(next_++ % kInstances, operation, body, token);
    }

    Answer PostTo(int instance, const std::string& operation, const json& body, const std::string& token = {}) {
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        const auto result = clients_[static_cast<size_t>(instance)]->Post(("/v1/" + operation).c_str(), headers,
                                                                        body.dump(), "application/json");
        if (!result) return {};
        return {result->status, json::parse(result->body), result->get_header_value("Retry-After")};
    }

private:
    std::vector<std::unique_ptr<httplib::Client>> clients_;
    size_t next_ = 0;
};

class BackendInstancesTest : public ::testing::Test {
protected:
    std::string Player(RotatingClient& client, const std::string& nickname) {
        const Answer signUp = client.Post("SignUpWithPassword", {{"id", nickname}, {"password", "password1"}});
        EXPECT_EQ(signUp.status, 200) << signUp.body.dump();
        const std::string token = signUp.body.value("token", "");
        EXPECT_EQ(client.Post("RegisterNickname", {{"nickname", nickname}}, token).status, 200);
        return token;
    }

    // The account number of each nickname, as the operator's listing shows it.
    std::map<std::string, int64_t> AccountNumbers() {
        backend::PostgresDatabase db(storage_.Options().postgresUrl);
        std::map<std::string, int64_t> numbers;
        db.Read([&] {
            const backend::SqlRows rows = db.Query("SELECT nickname, id FROM accounts WHERE nickname IS NOT NULL");
            for (size_t row = 0; row < rows.size(); ++row) numbers[rows.Text(row, 0)] = rows.Int64(row, 1);
        });
        return numbers;
    }

    void Administer(const std::string& arguments) {
        const auto run = testing_support::RunProgram(
            OUTPOST_BACKEND_BINARY, arguments + " --database '" + storage_.Options().postgresUrl + "'");
        EXPECT_EQ(run.status, 0) << run.err;
    }

    TestStorage storage_{Storage::Postgres};
    Instances instances_{storage_};
};

TEST_F(BackendInstancesTest, SessionsRenewalsBlocksAndRateLimitsHoldOnEveryInstance) {
    RotatingClient client(instances_);
    const std::string token = Player(client, "wanderer");
    for (int i = 0; i < kInstances; ++i) EXPECT_EQ(client.PostTo(i, "TokenAlive", json::object(), token).status, 200);

    const Answer renewed = client.PostTo(0, "RenewToken", json::object(), token);
    ASSERT_EQ(renewed.status, 200) << renewed.body.dump();
    const std::string fresh = renewed.body["token"];
    // A racing renewal on another instance answers the same new token.
    EXPECT_EQ(client.PostTo(1, "RenewToken", json::object(), token).body["token"], fresh);
    EXPECT_EQ(client.PostTo(2, "ReadAccount", json::object(), fresh).body["row"]["nickname"], "wanderer");

    // Renewals of one token sent at the same moment to every instance all answer one new token.
    const std::string racer = Player(client, "racer");
    std::vector<Answer> raced(kInstances);
    std::vector<std::thread> renewals;
    for (int i = 0; i < kInstances; ++i) {
        renewals.emplace_back([&, i] { raced[i] = RotatingClient(instances_, i).Post("RenewToken", json::object(), racer); });
    }
    for (std::thread& renewal : renewals) renewal.join();
    for (const Answer& answer : raced) {
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        EXPECT_EQ(answer.body["token"], raced[0].body["token"]);
    }

    Administer("block " + std::to_string(AccountNumbers().at("wanderer")) + " cheating");
    for (int i = 0; i < kInstances; ++i) {
        const Answer refused = client.PostTo(i, "TokenAlive", json::object(), fresh);
        EXPECT_EQ(refused.status, 403) << "instance " << i;
        EXPECT_EQ(refused.body["error"], "cheating");
    }
    Administer("unblock " + std::to_string(AccountNumbers().at("wanderer")));
    for (int i = 0; i < kInstances; ++i) EXPECT_EQ(client.PostTo(i, "TokenAlive", json::object(), fresh).status, 200);

    // Wrong passwords spread over the instances add up to one account's limit.
    for (int i = 0; i < kAccountAttempts; ++i) {
        EXPECT_EQ(client.Post("SignInWithPassword", {{"id", "wanderer"}, {"password", "not-the-one"}}).status, 401);
    }
    const Answer limited = client.Post("SignInWithPassword", {{"id", "wanderer"}, {"password", "password1"}});
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.body["error"], "too many requests");
    EXPECT_FALSE(limited.retryAfter.empty());
    EXPECT_EQ(limited.retryAfter, limited.body["retryAfter"].dump());
}

TEST_F(BackendInstancesTest, ASignOutOnOneInstanceIsRefusedOnEveryOtherAtOnce) {
    RotatingClient client(instances_);
    const auto expectSignedOut = [&](const std::string& token, const std::string& which) {
        for (int i = 0; i < kInstances; ++i) {
            EXPECT_EQ(client.PostTo(i, "TokenAlive", json::object(), token).status, 401) << which << ", instance " << i;
            EXPECT_EQ(client.PostTo(i, "RenewToken", json::object(), token).status, 401) << which << ", instance " << i;
        }
    };

    // Renewed on one instance, signed out on the next: the new token and the old one in its
    // grace are refused on all three.
    const std::string token = Player(client, "leaver");
    const Answer renewed = client.PostTo(0, "RenewToken", json::object(), token);
    ASSERT_EQ(renewed.status, 200) << renewed.body.dump();
    const std::string fresh = renewed.body["token"];
    EXPECT_EQ(client.PostTo(1, "SignOut", json::object(), fresh).status, 200);
    expectSignedOut(fresh, "the renewed token");
    expectSignedOut(token, "the token in its grace");
    EXPECT_EQ(client.PostTo(2, "SignOut", json::object(), fresh).status, 401);

    // Two sessions of one account, signed out everywhere from a third instance.
    const std::string phone = Player(client, "roamer");
    const Answer tablet = client.PostTo(1, "SignInWithPassword", {{"id", "roamer"}, {"password", "password1"}});
    ASSERT_EQ(tablet.status, 200);
    EXPECT_EQ(client.PostTo(2, "SignOutEverywhere", json::object(), phone).status, 200);
    expectSignedOut(phone, "the phone");
    expectSignedOut(tablet.body["token"], "the tablet");

    // Renewals on two instances racing a sign-out on the third, however they interleave, leave
    // no token working: a renewal either lands first and its new token goes with the session, or
    // it finds the session gone.
    constexpr int kRaces = 8;
    for (int race = 0; race < kRaces; ++race) {
        const std::string racer = Player(client, Named("quitter", race));
        std::vector<Answer> answers(kInstances);
        std::vector<std::thread> requests;
        for (int i = 0; i < kInstances; ++i) {
            requests.emplace_back([&, i] {
                const char* operation = i == 2 ? "SignOut" : "RenewToken";
                answers[i] = RotatingClient(instances_, i).Post(operation, json::object(), racer);
            });
        }
        for (std::thread& request : requests) request.join();
        EXPECT_EQ(answers[2].status, 200) << "race " << race << ": " << answers[2].body.dump();
        expectSignedOut(racer, Named("the racing token of race ", race));
        for (int i = 0; i < 2; ++i) {
            if (answers[i].status == 200) expectSignedOut(answers[i].body["token"], Named("a renewal of race ", race));
        }
    }
}

TEST_F(BackendInstancesTest, WritesToOneRowFromEveryInstanceAtOnceAreAllKept) {
    constexpr int kWriters = 4;
    constexpr int kWritesEach = 15;
    RotatingClient setup(instances_);
    const std::string token = Player(setup, "sharer");
    const Answer inserted = setup.Post("InsertOwnRow", {{"table", "character"}, {"values", json::object()}}, token);
    ASSERT_EQ(inserted.status, 200);
    const std::string inDate = inserted.body["inDate"];

    // Each writer owns one column of the same row; an update merges into the stored row, so an
    // update that read the row before another committed must not win over it.
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back([&, writer] {
            RotatingClient client(instances_, writer);
            for (int write = 1; write <= kWritesEach; ++write) {
                const json values = {{Named("c", writer), write}};
                const Answer answer = client.Post(
                    "UpdateOwnRow", {{"table", "character"}, {"inDate", inDate}, {"values", values}}, token);
                if (answer.status != 200) ++failures;
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(failures.load(), 0);
    const json row = setup.Post("ReadOwnRows", {{"table", "character"}}, token).body["rows"][0];
    for (int writer = 0; writer < kWriters; ++writer) {
        EXPECT_EQ(row[Named("c", writer)]["N"], std::to_string(kWritesEach)) << "column c" << writer;
    }
}

// A save whose answer was lost is sent again; here every instance gets the same batch at the
// same moment. The row is inserted once and every instance answers the first answer: a second
// application would answer 409 "row exists", and an answer of its own would name another row.
TEST_F(BackendInstancesTest, OneBatchSentToEveryInstanceAtOnceIsAppliedOnce) {
    constexpr int kRounds = 4;
    RotatingClient setup(instances_);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const std::string token = Player(setup, Named("again", round));
        const json batch = {
            {"idempotencyKey", Named("save-", round)},
            {"operations",
             {{{"operation", "InsertOwnRow"}, {"request", {{"table", "character"}, {"values", {{"Exp", 10 + round}}}}}}}}};
        std::latch ready(kInstances);
        std::vector<Answer> answers(kInstances);
        std::vector<std::thread> senders;
        for (int instance = 0; instance < kInstances; ++instance) {
            senders.emplace_back([&, instance] {
                RotatingClient client(instances_);
                ready.arrive_and_wait();
                answers[static_cast<size_t>(instance)] = client.PostTo(instance, "Batch", batch, token);
            });
        }
        for (std::thread& sender : senders) sender.join();
        for (const Answer& answer : answers) {
            ASSERT_EQ(answer.status, 200) << answer.body.dump();
            EXPECT_EQ(answer.body, answers[0].body);
        }
        const json rows = setup.Post("ReadOwnRows", {{"table", "character"}}, token).body["rows"];
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]["inDate"]["S"], answers[0].body["answers"][0]["body"]["inDate"]);
    }
}

TEST_F(BackendInstancesTest, RanksAfterRandomWritesThroughEveryInstanceMatchABruteForceOrder) {
    constexpr int kPlayers = 23;
    constexpr int kWrites = 120;
    constexpr int64_t kHigh = std::numeric_limits<int64_t>::max();
    // Few distinct scores, so ties are common; both ends of the level board's range (0 and the
    // greatest 64-bit number) among them.
    const std::vector<int64_t> scores = {0, 0, 1, 3, 3, 3, 17, kHigh - 1, kHigh, kHigh};
    const std::string level = backend_testing::kLevelBoard;

    RotatingClient client(instances_);
    std::vector<std::string> tokens;
    std::vector<std::string> inDates;
    for (int player = 0; player < kPlayers; ++player) {
        tokens.push_back(Player(client, Named("p", player)));
        inDates.push_back(client.Post("InsertOwnRow", {{"table", "character"}, {"values", json::object()}},
                                      tokens.back())
                              .body["inDate"]);
    }
    // One player without a nickname and one blocked player have scores but are never listed.
    const Answer unnamed = client.Post("SignUpWithPassword", {{"id", "unnamed"}, {"password", "password1"}});
    const std::string unnamedToken = unnamed.body["token"];
    const std::string unnamedRow =
        client.Post("InsertOwnRow", {{"table", "character"}, {"values", {{"Exp", kHigh}}}}, unnamedToken)
            .body["inDate"];
    ASSERT_FALSE(unnamedRow.empty());

    std::mt19937 draws(20240501);  // a fixed script of writes
    std::map<int, int64_t> lastScore;
    for (int write = 0; write < kWrites; ++write) {
        const int player = static_cast<int>(draws() % kPlayers);
        const int64_t score = scores[draws() % scores.size()];
        const Answer answer = client.Post(
            "SetRankingColumn",
            {{"table", "character"}, {"column", "Exp"}, {"value", score}, {"inDate", inDates[player]}},
            tokens[player]);
        ASSERT_EQ(answer.status, 200) << answer.body.dump();
        lastScore[player] = score;
    }
    Administer("block " + std::to_string(AccountNumbers().at("p0")) + " cheating");

    // The oracle: every listed entry, sorted by score, then the time it was reached (as stored),
    // then account; the scores are the ones this test wrote last.
    std::vector<std::tuple<int64_t, int64_t, int64_t, std::string>> order;  // -score order key
    const std::map<std::string, int64_t> numbers = AccountNumbers();
    backend::PostgresDatabase db(storage_.Options().postgresUrl);
    db.Read([&] {
        for (const auto& [player, score] : lastScore) {
            if (player == 0) continue;
            const std::string name = Named("p", player);
            const backend::SqlRows stored = db.Query(
                "SELECT score, reached_at FROM ranking_entries WHERE column_name = 'Exp' AND account_id = ?1",
                {numbers.at(name)});
            ASSERT_EQ(stored.size(), 1u);
            ASSERT_EQ(stored.Int64(0, 0), score) << name;
            order.emplace_back(score, stored.Int64(0, 1), numbers.at(name), name);
        }
    });
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) > std::get<0>(b);
        if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) < std::get<1>(b);
        return std::get<2>(a) < std::get<2>(b);
    });

    const std::string reader = tokens[1];
    for (const int limit : {10, 7}) {
        std::vector<std::string> listed;
        for (int offset = 0; offset <= static_cast<int>(order.size()); offset += limit) {
            const Answer page =
                client.Post("ReadRankingPage", {{"board", level}, {"limit", limit}, {"offset", offset}}, reader);
            ASSERT_EQ(page.status, 200);
            for (size_t i = 0; i < page.body["rows"].size(); ++i) {
                const json& row = page.body["rows"][i];
                EXPECT_EQ(row["rank"]["N"], std::to_string(offset + static_cast<int>(i) + 1));
                listed.push_back(row["nickname"]);
            }
        }
        ASSERT_EQ(listed.size(), order.size()) << "pages of " << limit;
        for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(listed[i], std::get<3>(order[i])) << "place " << i + 1;
    }
    for (size_t place = 0; place < order.size(); ++place) {
        const int player = std::stoi(std::get<3>(order[place]).substr(1));
        const Answer own = client.Post("ReadOwnRank", {{"board", level}}, tokens[player]);
        ASSERT_EQ(own.status, 200);
        EXPECT_EQ(own.body["rows"][0]["rank"]["N"], std::to_string(place + 1)) << std::get<3>(order[place]);
        EXPECT_EQ(own.body["rows"][0]["score"]["N"], std::to_string(std::get<0>(order[place])));
    }
    EXPECT_EQ(client.Post("ReadOwnRank", {{"board", level}}, unnamedToken).status, 404);
}

}  // namespace
