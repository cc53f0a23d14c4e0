/*
 * Tests a running backend over HTTP from three sides: requests with something wrong in them,
 * players reaching for each other's data, and many clients saving at once. The first test crosses
 * the operations the service lists with bodies built from Shapes and BrokenValues, and compares
 * StoredState before and after to show that the refusals wrote nothing. The second compares what
 * both players read of their own before and after. The third counts failed saves, then reads back
 * the last save of each client. Each test prints its tally, so a passing run also shows what was
 * tried.
 */
#include "HttpServerFixture.h"

#include "backend/ServiceOperations.h"
#include "backend/SqliteDatabase.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using backend_testing::Answer;
using backend_testing::HttpServerFixture;
using backend_testing::kLevelBoard;
using nlohmann::json;

constexpr int64_t kTwoHoursMs = 2 * 60 * 60 * 1000;  // past a token's hour of use

// Every stored fact a refused request could have changed, as text: accounts, sessions, rows and
// ranking entries.
std::string StoredState(const std::filesystem::path& file) {
    // Opens the database file directly, so the text shows what is stored and not what the service
    // would answer.
    backend::SqliteDatabase db(file);
    std::string state;
    db.Read([&] {
        // json_array folds the columns of a row into one text, which is why reading column 0 is
        // enough. SQLite's JSON functions take no blobs, hence hex() for the token hash. The ORDER
        // BY matters: without it SQL promises no row order, and equal data could give unequal
        // text.
        for (const char* sql : {
                 "SELECT json_array(id, login_id, platform, nickname, blocked) FROM accounts ORDER BY id",
                 "SELECT json_array(hex(token_hash), account_id, expires_at, renewed_at) FROM sessions ORDER BY 1",
                 "SELECT json_array(in_date, account_id, columns, updated_at) FROM character_rows ORDER BY 1",
                 "SELECT json_array(column_name, account_id, score, reached_at) FROM ranking_entries ORDER BY 1",
             }) {
            const backend::SqlRows rows = db.Query(sql);
            for (size_t row = 0; row < rows.size(); ++row) state += rows.Text(row, 0) + "\n";
        }
    });
    return state;
}

// What a field expects, which decides the wrong values BrokenValues makes for it.
enum class Kind { Text, Integer, Values };

struct Field {
    const char* name;
    Kind kind;
};

// A well-formed request of each operation that takes one, from the player `row` belongs to,
// and its fields; the attacks break one thing of it at a time.
struct Shape {
    json valid;
    std::vector<Field> fields;
};

// Keyed by the operation's name as it stands in the URL. Operations that take no body, such as
// ReadAccount, have no entry, and the tests send them an empty one. A field has to be listed in
// `fields` as well as in `valid`, or it is never left out or broken.
std::map<std::string, Shape> Shapes(const std::string& inDate) {
    const json table = "character";
    return {
        {"SignUpWithPassword", {{{"id", "newcomer"}, {"password", "password1"}}, {{"id", Kind::Text}, {"password", Kind::Text}}}},
        {"SignInWithPassword", {{{"id", "bob-login"}, {"password", "password1"}}, {{"id", Kind::Text}, {"password", Kind::Text}}}},
        {"SignInWithPlatformToken", {{{"label", "GPGS"}, {"token", "t"}}, {{"label", Kind::Text}, {"token", Kind::Text}}}},
        {"RegisterNickname", {{{"nickname", "Mallory"}}, {{"nickname", Kind::Text}}}},
        {"ReadOwnRows", {{{"table", table}}, {{"table", Kind::Text}}}},
        {"InsertOwnRow", {{{"table", table}, {"values", {{"Exp", 1}}}}, {{"table", Kind::Text}, {"values", Kind::Values}}}},
        {"UpdateOwnRow",
         {{{"table", table}, {"inDate", inDate}, {"values", {{"Exp", 1}}}},
          {{"table", Kind::Text}, {"inDate", Kind::Text}, {"values", Kind::Values}}}},
        {"SetRankingColumn",
         {{{"table", table}, {"column", "Exp"}, {"value", 1}, {"inDate", inDate}},
          {{"table", Kind::Text}, {"column", Kind::Text}, {"value", Kind::Integer}, {"inDate", Kind::Text}}}},
        {"ReadRankingPage",
         {{{"board", kLevelBoard}, {"limit", 10}, {"offset", 0}},
          {{"board", Kind::Text}, {"limit", Kind::Integer}, {"offset", Kind::Integer}}}},
        {"ReadOwnRank", {{{"board", kLevelBoard}}, {{"board", Kind::Text}}}},
    };
}

const std::string kRaw = "@raw@";  // stands for a value written into the body as raw text

// `valid` with `field` replaced by `value`; a value of kRaw + text goes in as that text.
std::string WithField(json valid, const std::string& field, const json& value) {
    // A json value cannot hold things like 1e400 or a lone surrogate, so the marker is dumped in
    // their place and then swapped for the raw text. For "limit" and kRaw + "1e400", the dumped
    // "limit":"@raw@" becomes "limit":1e400.
    if (value.is_string() && value.get<std::string>().starts_with(kRaw)) {
        valid[field] = kRaw;
        std::string body = valid.dump();
        // The marker goes together with its quotes, 5 + 2 = 7 characters. The raw text lands
        // unquoted, so a value meant as a string has to bring its own quotes.
        body.replace(body.find('"' + kRaw + '"'), kRaw.size() + 2, value.get<std::string>().substr(kRaw.size()));
        return body;
    }
    valid[field] = value;
    return valid.dump();
}

// Values that a field of this kind must refuse: a common set first, then some that depend on the
// kind, because a wrong value for one can be right for another. The number 1 breaks a Text but is
// a good Integer; the string "1" is the other way round.
std::vector<json> BrokenValues(Kind kind) {
    // The raw ones are a number too large for a double, 2^64, which is one more than an unsigned
    // 64-bit integer holds, half of a surrogate pair, and two bytes that never occur in UTF-8.
    std::vector<json> values = {nullptr, true, json::array(), kRaw + "1e400", kRaw + "18446744073709551616",
                                kRaw + "\"\\ud800\"", kRaw + "\"\xff\xfe\""};
    const std::string nested = std::string(40, '[') + std::string(40, ']');
    switch (kind) {
        case Kind::Text:
            values.insert(values.end(), {1, json{{"x", 1}}, std::string(5000, 'a'), kRaw + "\"" + std::string(70000, 'a') + "\""});
            break;
        case Kind::Integer:
            // The two raw numbers lie one past either end of int64_t.
            values.insert(values.end(), {"1", 1.5, json{{"x", 1}}, kRaw + "9223372036854775808", kRaw + "-9223372036854775809"});
            break;
        case Kind::Values:
            // The first two are no objects at all. The others are objects with one bad column,
            // wrong in its name or in the type, length or depth of its value. Exp with a whole
            // number is good, as Shapes sends it, so its text, object and 1.5 variants test the
            // value alone.
            values.insert(values.end(), {"x", 1, json{{"inDate", "x"}}, json{{"bad-name", 1}}, json{{"Exp", "text"}},
                                         json{{"Exp", json{{"x", 1}}}}, json{{"Exp", 1.5}}, json{{std::string(65, 'a'), 1}},
                                         json{{"Note", std::string(5000, 'n')}}, kRaw + "{\"Deep\": " + nested + "}"});
            break;
    }
    return values;
}

// Bodies wrong for every operation alike.
const std::vector<std::string> kBrokenBodies = {
    "{", "[]", "null", "\"x\"", "{\"zzz\": 1}", "{\"a\": 1e400}", "{\"a\": \"\xc3\x28\"}",
    std::string(40, '[') + std::string(40, ']'), "{\"a\": \"" + std::string(70000, 'a') + "\"}",
};

// Operations that need a live token. The list drives both the bad-token requests and the
// lapsed-token run, so an operation missing here gets neither.
const std::vector<std::string> kSignedIn = {"TokenAlive",  "RenewToken",       "ReadAccount",     "RegisterNickname",
                                            "ReadOwnRows", "InsertOwnRow",     "UpdateOwnRow",    "SetRankingColumn",
                                            "ReadRankingPage", "ReadOwnRank", "SignOut", "SignOutEverywhere"};

bool IsSignedIn(const std::string& operation) {
    return std::find(kSignedIn.begin(), kSignedIn.end(), operation) != kSignedIn.end();
}

// Adds a tally of requests tried and not refused to the HTTP fixture. GoogleTest builds a new
// object for each test, so the counts start at zero every time.
class BackendAttackTest : public HttpServerFixture {
protected:
    // Counts one attack; a failure is any answer but a 4xx.
    void Expect4xx(const Answer& answer, const std::string& what) {
        ++tried_;
        // A status of 0, which callers pass when no answer came back, lies outside the range and
        // counts as a failure just as a 200 or a 500 does.
        if (answer.status >= 400 && answer.status < 500) return;
        ++failed_;
        // Does not stop the test, so one run lists all the requests that were not refused.
        ADD_FAILURE() << what << " answered " << answer.status << " " << answer.body.dump();
    }

    void Report(const char* attack) const {
        std::printf("[ attacks  ] %s: %d requests tried, %d not refused with a 4xx\n", attack, tried_, failed_);
    }

    int tried_ = 0;
    int failed_ = 0;
};

TEST_F(BackendAttackTest, EveryMalformedRequestToEveryOperationIs4xxAndStoresNothing) {
    const std::string bob = Player("bob");
    const std::string inDate = Insert(bob, {{"Exp", 7}, {"Gold", "bob-gold"}});
    const std::string lapsed = Player("lapsed");
    // Taken once both players and bob's row exist, so a later difference can only come from the
    // requests that follow.
    const std::string before = StoredState(options_.databaseFile);
    const std::map<std::string, Shape> shapes = Shapes(inDate);

    // The list comes from the service itself, so a new operation gets the broken bodies without a
    // change here. Its fields are tried only once it has an entry in Shapes.
    for (const backend::ServiceOperation& operation : backend::ServiceOperations()) {
        const std::string name = operation.name;
        // Sent with bob's good token, so that the body is what has to be refused.
        for (const std::string& body : kBrokenBodies) Expect4xx(Post(name, body, bob), name + " with " + body.substr(0, 40));
        const auto shape = shapes.find(name);
        if (shape != shapes.end()) {
            for (const Field& field : shape->second.fields) {
                json missing = shape->second.valid;
                missing.erase(field.name);
                Expect4xx(Post(name, missing.dump(), bob), name + " without " + field.name);
                for (const json& broken : BrokenValues(field.kind)) {
                    const std::string body = WithField(shape->second.valid, field.name, broken);
                    Expect4xx(Post(name, body, bob), name + " with " + body.substr(0, 80));
                }
            }
        }
        // From here on the body is well-formed and the token is what is wrong, which makes sense
        // only for operations that ask for one.
        if (!IsSignedIn(name)) continue;
        const std::string valid = shape != shapes.end() ? shape->second.valid.dump() : "";
        std::string altered = bob;
        // A last character of 'A' becomes 'B' and any other becomes 'A', so the altered token has
        // the same length but never equals bob's.
        altered.back() = altered.back() == 'A' ? 'B' : 'A';
        // No token, a made-up one, bob's with its last character changed, bob's with one character
        // too many, and the scheme's own name in place of a token.
        for (const std::string& token : {std::string(), std::string(43, 'A'), altered, bob + "x", std::string("Bearer")}) {
            Expect4xx(Post(name, valid, token), name + " with the token '" + token + "'");
        }
    }
    // Names that are no operation, and near misses of /v1/Start that differ in case, version, a
    // trailing slash or dot segments.
    for (const char* path : {"/v1/SetLatestVersion", "/v1/BlockAccount", "/v1/ListAccounts", "/v1/start", "/v2/Start",
                             "/v1/Start/", "/v1/../v1/Start", "/", "/v1/"}) {
        const auto answer = client_->Post(path, "{}", "application/json");
        Expect4xx({answer ? answer->status : 0, {}}, std::string("POST ") + path);
    }
    // The path and token are good, and a POST with them succeeds, so the method alone is wrong.
    for (const char* method : {"GET", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
        httplib::Request request;
        request.method = method;
        request.path = "/v1/ReadAccount";
        request.headers = {{"Authorization", "Bearer " + bob}};
        const auto answer = client_->send(request);
        Expect4xx({answer ? answer->status : 0, {}}, std::string(method) + " /v1/ReadAccount");
    }
    // Compared here and again after the lapsed tokens, so a difference can be traced to one half
    // of the test.
    EXPECT_EQ(StoredState(options_.databaseFile), before);

    // Lapsed tokens, last: the clock moves past their hour. Renewing is what a lapsed token is for.
    now_ += kTwoHoursMs;
    for (const std::string& name : kSignedIn) {
        if (name == "RenewToken") continue;
        const auto shape = shapes.find(name);
        Expect4xx(Post(name, shape != shapes.end() ? shape->second.valid.dump() : "", lapsed),
                  name + " with a lapsed token");
    }
    EXPECT_EQ(StoredState(options_.databaseFile), before);
    Report("malformed");
    EXPECT_EQ(failed_, 0);
}

// One player's view of the shared store: what he reads of his own.
struct OwnView {
    json account;
    json rows;
    json rank;
};

TEST_F(BackendAttackTest, NoPlayerReadsOrWritesAnotherPlayersRowNicknameRankOrAccount) {
    struct Player {
        std::string nickname;
        std::string token;
        std::string inDate;
        std::string secret;  // a value only his row holds
    };
    std::vector<Player> players = {{"alice", {}, {}, "alice-gold"}, {"bob", {}, {}, "bob-gold"}};
    for (size_t i = 0; i < players.size(); ++i) {
        // The local struct hides the fixture's method of the same name, so the call needs this->.
        players[i].token = this->Player(players[i].nickname);
        // Exp is 500 for alice and 501 for bob, so mixed-up rows or scores would show in the
        // comparison at the end.
        players[i].inDate = Insert(players[i].token, {{"Exp", 500 + static_cast<int>(i)}, {"Gold", players[i].secret}});
    }
    const auto view = [&](const Player& player) {
        return OwnView{Post("ReadAccount", "", player.token).body, OwnRows(player.token),
                       PostJson("ReadOwnRank", json{{"board", kLevelBoard}}, player.token).body};
    };
    std::vector<OwnView> before;
    for (const Player& player : players) before.push_back(view(player));

    int crossings = 0;
    for (const Player& actor : players) {
        for (const Player& victim : players) {
            // Comparing addresses works because both loops refer to elements of the same vector,
            // which no longer grows.
            if (&actor == &victim) continue;
            // One request and the status it must get. A null body means that an empty one is sent.
            struct Case {
                const char* operation;
                json body;
                int status;
            };
            // The same name in capitals, such as ALICE for alice, must also count as taken. The
            // cast to unsigned char is needed because toupper is undefined for negative values
            // other than EOF.
            std::string upper = victim.nickname;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // Naming the other player's row gets 404. A second row of one's own or a taken
            // nickname gets 409. Plain reads succeed, but must show nothing of the victim.
            const std::vector<Case> cases = {
                {"UpdateOwnRow", {{"table", "character"}, {"inDate", victim.inDate}, {"values", {{"Exp", 1}}}}, 404},
                {"SetRankingColumn",
                 {{"table", "character"}, {"column", "Exp"}, {"value", 1}, {"inDate", victim.inDate}}, 404},
                {"InsertOwnRow", {{"table", "character"}, {"values", {{"Exp", 1}}}}, 409},
                {"RegisterNickname", {{"nickname", victim.nickname}}, 409},
                {"RegisterNickname", {{"nickname", upper}}, 409},
                {"ReadOwnRows", {{"table", "character"}}, 200},
                {"ReadOwnRank", {{"board", kLevelBoard}}, 200},
                {"ReadAccount", nullptr, 200},
                {"TokenAlive", nullptr, 200},
            };
            for (const Case& c : cases) {
                const Answer answer = Post(c.operation, c.body.is_null() ? "" : c.body.dump(), actor.token);
                const std::string text = answer.body.dump();
                // The nickname is searched with its quotes, so that it matches a whole JSON string
                // and not a piece of a longer one.
                const bool sawVictim = text.find(victim.inDate) != std::string::npos ||
                                       text.find(victim.secret) != std::string::npos ||
                                       text.find('"' + victim.nickname + '"') != std::string::npos;
                // A wrong status is a crossing, and so is a 200 that shows the victim's data. A
                // refusal that repeats the victim's nickname is not, since the actor sent that
                // name himself.
                const bool crossed = answer.status != c.status || (c.status == 200 && sawVictim);
                crossings += crossed ? 1 : 0;
                EXPECT_FALSE(crossed) << actor.nickname << " " << c.operation << " on " << victim.nickname << ": "
                                      << answer.status << " " << text;
            }
            // A renewed token is still the actor's own.
            const Answer renewed = Post("RenewToken", "", actor.token);
            ASSERT_EQ(renewed.status, 200);
            EXPECT_EQ(Post("ReadAccount", "", renewed.body["token"]).body["row"]["nickname"], actor.nickname);
        }
    }
    // Catches a write that was answered with the expected status and still changed something.
    for (size_t i = 0; i < players.size(); ++i) {
        const OwnView after = view(players[i]);
        EXPECT_EQ(after.account, before[i].account) << players[i].nickname;
        EXPECT_EQ(after.rows, before[i].rows) << players[i].nickname;
        EXPECT_EQ(after.rank, before[i].rank) << players[i].nickname;
    }
    std::printf("[ attacks  ] two accounts: %d cross-account reads or writes\n", crossings);
    EXPECT_EQ(crossings, 0);
}

constexpr int kSavingClients = 50;      // players saving at once
constexpr int kSavesPerClient = 200;    // saves each, one after another
constexpr time_t kSaveTimeoutSeconds = 30;  // the slowest save under this load, with room

TEST_F(BackendAttackTest, FiftyClientsSavingAtOnceLoseNoWrite) {
    // Filled before the threads start and only read by them, so neither vector needs a lock.
    std::vector<std::string> tokens;
    std::vector<std::string> inDates;
    for (int i = 0; i < kSavingClients; ++i) {
        tokens.push_back(Player("saver" + std::to_string(i)));
        inDates.push_back(Insert(tokens.back(), {{"Exp", 0}}));
    }
    // The counter is atomic, but the map needs the mutex, as its insertions change shared
    // structure.
    std::atomic<int> failures = 0;
    std::mutex failuresMutex;
    std::map<std::string, int> failuresByAnswer;  // status or transport error, and how often
    std::vector<std::thread> clients;
    for (int i = 0; i < kSavingClients; ++i) {
        clients.emplace_back([&, i] {
            // Each thread has a client of its own, so the saves meet in the server and not in a
            // shared connection.
            httplib::Client client("127.0.0.1", port_);
            client.set_read_timeout(kSaveTimeoutSeconds);
            const httplib::Headers headers = {{"Authorization", "Bearer " + tokens[i]}};
            // A client sends its next save after the last was answered, so its saves have a fixed
            // order. Exp counts up to 200 and Gold is ten times that, ending at "2000"; an older
            // save that landed late would leave smaller numbers.
            for (int save = 1; save <= kSavesPerClient; ++save) {
                const json body = {{"table", "character"},
                                   {"inDate", inDates[i]},
                                   {"values", {{"Exp", save}, {"Gold", std::to_string(save * 10)}}}};
                const auto answer = client.Post("/v1/UpdateOwnRow", headers, body.dump(), "application/json");
                // A transport error gives an empty result, which has to be ruled out before the
                // status is read.
                if (answer && answer->status == 200) continue;
                ++failures;
                const std::lock_guard<std::mutex> lock(failuresMutex);
                ++failuresByAnswer[answer ? std::to_string(answer->status) + " " + answer->body
                                          : httplib::to_string(answer.error())];
            }
        });
    }
    // Once all have joined, the map can be read without the lock and no save is still under way.
    for (std::thread& client : clients) client.join();

    int lost = 0;
    for (int i = 0; i < kSavingClients; ++i) {
        // Each account inserted one row, so the first is the one it saved to.
        const json row = OwnRows(tokens[i])[0];
        const json rank = PostJson("ReadOwnRank", json{{"board", kLevelBoard}}, tokens[i]).body;
        // Numbers come back as text under "N" and strings under "S", so the comparison is with
        // "200" and "2000". The score is checked as well because it is stored apart from the row,
        // and has to follow the last save too.
        const bool kept = row["Exp"]["N"] == std::to_string(kSavesPerClient) &&
                          row["Gold"]["S"] == std::to_string(kSavesPerClient * 10) &&
                          rank["rows"][0]["score"]["N"] == std::to_string(kSavesPerClient);
        lost += kept ? 0 : 1;
        EXPECT_TRUE(kept) << "saver" << i << ": " << row.dump() << " " << rank.dump();
    }
    // Tried is the planned total, 50 * 200 = 10000. An account counts as lost once, whether its
    // row, its score or both are behind.
    std::printf("[ attacks  ] saves: %d tried, %d failed, %d accounts without their last save\n",
                kSavingClients * kSavesPerClient, failures.load(), lost);
    for (const auto& [answer, count] : failuresByAnswer) std::printf("[ attacks  ]   %d x %s\n", count, answer.c_str());
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(lost, 0);
}

}  // namespace
