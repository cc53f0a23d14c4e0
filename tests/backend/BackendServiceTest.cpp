/*
 * Runs the backend service's operations against the storages the suite is instantiated with and
 * checks the status and JSON body of the answers. A test usually signs up through the fixture,
 * keeps the session token it gets back, passes it to signed-in operations and then reads the data
 * again through the service to see what was stored. Row columns come back wrapped by type, as
 * {"S": text} or {"N": number written as text}. The service's time comes from the fixture's now_,
 * which is why whole timestamps can be compared. Two tests also work beside the fixture's service:
 * one opens the database directly, the other starts more services on the same storage.
 */
#include "BackendFixture.h"

#include "backend/PostgresDatabase.h"
#include "backend/SqliteDatabase.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include <string>
#include <vector>

namespace {

using backend_testing::BackendFixture;
using backend_testing::kStartTime;
using nlohmann::json;

class BackendServiceTest : public BackendFixture {};

// An id can be taken only once, and the token from a sign-in is a new one, not the one handed out
// at sign-up.
TEST_P(BackendServiceTest, PasswordAccountsSignUpSignInAndRefuseBadCredentials) {
    const std::string first = SignUp("dev-account", "correct horse");
    // SignUp returns the session token. SignedInOperationsRefuseUnknownTokens below makes up a
    // token of this same length, so that one is refused for being unknown and not for its size.
    EXPECT_EQ(first.size(), 43u);

    const auto signedIn = service().SignInWithPassword({{"id", "dev-account"}, {"password", "correct horse"}});
    ASSERT_EQ(signedIn.status, 200);
    EXPECT_NE(signedIn.body["token"], first);
    EXPECT_EQ(service().TokenAlive(signedIn.body["token"].get<std::string>()).status, 200);

    // A wrong password and an unknown id both answer 401, so the status does not tell a caller
    // which ids exist.
    EXPECT_EQ(service().SignInWithPassword({{"id", "dev-account"}, {"password", "wrong horse"}}).status, 401);
    EXPECT_EQ(service().SignInWithPassword({{"id", "nobody"}, {"password", "correct horse"}}).status, 401);
    // The id alone decides the conflict: a different password does not turn this into a new
    // account.
    EXPECT_EQ(service().SignUpWithPassword({{"id", "dev-account"}, {"password", "another one"}}).status, 409);
}

// The block acts on tokens issued before it as well as on new sign-ins. Lifting it makes the old
// token work again, so blocking must refuse a token without destroying it.
TEST_P(BackendServiceTest, BlockedAccountIsRefusedWithItsReasonUntilUnblocked) {
    const std::string token = SignUp("cheater");
    // The storage holds only the account signed up above, so index 0 is that one. Blocking takes
    // this number, not the login id.
    const int64_t account = service().ListAccounts().body["accounts"][0]["account"];
    ASSERT_EQ(service().BlockAccount({{"account", account}, {"reason", "비정상 플레이"}}).status, 200);

    // SignUp was called without a password, so the fixture's default "password1" applies. The
    // right password is what earns the 403 with the reason; the wrong one further down gets a
    // plain 401.
    const auto signIn = service().SignInWithPassword({{"id", "cheater"}, {"password", "password1"}});
    EXPECT_EQ(signIn.status, 403);
    EXPECT_EQ(signIn.body["error"], "비정상 플레이");
    EXPECT_EQ(service().ReadAccount(token).status, 403);
    EXPECT_EQ(service().RenewToken(token).status, 403);
    // A blocked player's wrong password still says nothing about the block.
    EXPECT_EQ(service().SignInWithPassword({{"id", "cheater"}, {"password", "password2"}}).status, 401);

    ASSERT_EQ(service().UnblockAccount({{"account", account}}).status, 200);
    EXPECT_EQ(service().ReadAccount(token).status, 200);
    // With a single account in the storage, its number plus 100 belongs to nobody.
    EXPECT_EQ(service().BlockAccount({{"account", account + 100}, {"reason", "x"}}).status, 404);
}

// Signing in twice with one platform token must reach one account. The first call creates it and
// the second finds it again.
TEST_P(BackendServiceTest, PlatformSignInBindsOneAccountPerSubject) {
    const json request = {{"label", "GPGS"}, {"token", "google-token-1"}};
    const auto first = service().SignInWithPlatformToken(request);
    const auto second = service().SignInWithPlatformToken(request);
    ASSERT_EQ(first.status, 200);
    ASSERT_EQ(second.status, 200);
    // The comparison goes through the account's inDate, read once with each session token, since
    // the tokens themselves say nothing about which account they belong to.
    EXPECT_EQ(service().ReadAccount(first.body["token"].get<std::string>()).body["row"]["inDate"],
              service().ReadAccount(second.body["token"].get<std::string>()).body["row"]["inDate"]);
    EXPECT_EQ(service().ListAccounts().body["accounts"].size(), 1u);

    // A platform token that does not verify is a failed sign-in, 401. An unsupported label is a
    // bad request, 400, even with a token that is good under "GPGS".
    EXPECT_EQ(service().SignInWithPlatformToken({{"label", "GPGS"}, {"token", "forged"}}).status, 401);
    EXPECT_EQ(service().SignInWithPlatformToken({{"label", "Other"}, {"token", "google-token-1"}}).status, 400);

    // A block set by account number also stops the platform sign-in, with the same 403 and reason
    // as for a password account.
    const int64_t account = service().ListAccounts().body["accounts"][0]["account"];
    service().BlockAccount({{"account", account}, {"reason", "환불 악용"}});
    const auto blocked = service().SignInWithPlatformToken(request);
    EXPECT_EQ(blocked.status, 403);
    EXPECT_EQ(blocked.body["error"], "환불 악용");
}

TEST_P(BackendServiceTest, AccountShowsNullNicknameUntilRegistered) {
    const std::string token = SignUp("newcomer");
    const auto before = service().ReadAccount(token);
    ASSERT_EQ(before.status, 200);
    // The answer is const, and the const operator[] of nlohmann::json requires the key to exist.
    // The service therefore has to send "nickname" as an explicit null and may not leave it out.
    EXPECT_TRUE(before.body["row"]["nickname"].is_null());
    EXPECT_FALSE(before.body["row"]["inDate"].get<std::string>().empty());

    ASSERT_EQ(service().RegisterNickname(token, {{"nickname", "용사Kim7"}}).status, 200);
    EXPECT_EQ(service().ReadAccount(token).body["row"]["nickname"], "용사Kim7");
}

// The cases share one token, and none of them may set a nickname; the last two checks depend on
// that.
TEST_P(BackendServiceTest, NicknameTakenTooLongOrBlankIsRefused) {
    Player("Kim");
    const std::string token = SignUp("second");
    struct Case {
        std::string nickname;
        int status;
        // Text that must occur in the answer's "detail"; empty means the detail is not checked.
        std::string detailPart;
    };
    // "kIM" collides with "Kim" because uniqueness ignores case. The limit is 20 characters, so 21
    // is the first length refused. "blank" covers an empty name, a space inside the name and, in
    // the last case, a trailing U+3000 ideographic space, so a check for ASCII spaces alone would
    // not be enough.
    const std::vector<Case> cases = {
        {"Kim", 409, ""},
        {"kIM", 409, ""},
        {std::string(21, 'a'), 400, "too long"},
        {std::string(300, 'a'), 400, "too long"},
        {"", 400, "blank"},
        {"Lee Park", 400, "blank"},
        {"이름\xE3\x80\x80", 400, "blank"},
    };
    for (const Case& c : cases) {
        const auto answer = service().RegisterNickname(token, {{"nickname", c.nickname}});
        EXPECT_EQ(answer.status, c.status) << c.nickname;
        if (!c.detailPart.empty()) {
            EXPECT_NE(answer.body.value("detail", "").find(c.detailPart), std::string::npos) << answer.body.dump();
        }
    }
    EXPECT_TRUE(service().ReadAccount(token).body["row"]["nickname"].is_null());
    // Exactly 20 characters is still allowed, and the name can be registered because the refusals
    // above left the account without one.
    EXPECT_EQ(service().RegisterNickname(token, {{"nickname", std::string(20, 'a')}}).status, 200);
}

// Naming another account's row answers 404, as for a row that does not exist, so the answer does
// not reveal that the row is there.
TEST_P(BackendServiceTest, RowsAreOwnedByTheirAccount) {
    const std::string alice = Player("Alice");
    const std::string bob = Player("Bob");
    const std::string aliceRow = InsertRow(alice, {{"Gold", "100"}});
    const std::string bobRow = InsertRow(bob, {{"Gold", "5"}});

    EXPECT_EQ(
        service().UpdateOwnRow(bob, {{"table", "character"}, {"inDate", aliceRow}, {"values", {{"Gold", "0"}}}}).status,
        404);
    EXPECT_EQ(
        service()
            .SetRankingColumn(bob, {{"table", "character"}, {"column", "Exp"}, {"value", 1}, {"inDate", aliceRow}})
            .status,
        404);

    // Reading as Alice shows that neither refused call left a trace: Gold is still "100", and no
    // Exp column has appeared from the ranking write.
    const json aliceRows = OwnRows(alice);
    ASSERT_EQ(aliceRows.size(), 1u);
    // The nested braces build an object, because the inner pair starts with a string: this is
    // {"S": "100"}.
    EXPECT_EQ(aliceRows[0]["Gold"], json({{"S", "100"}}));
    EXPECT_EQ(aliceRows[0]["inDate"], json({{"S", aliceRow}}));
    EXPECT_EQ(aliceRows[0]["nickname"], json({{"S", "Alice"}}));
    EXPECT_FALSE(aliceRows[0].contains("Exp"));
    const json bobRows = OwnRows(bob);
    ASSERT_EQ(bobRows.size(), 1u);
    EXPECT_EQ(bobRows[0]["inDate"], json({{"S", bobRow}}));
}

// A second insert is a conflict and not an overwrite. An update merges: Level changes from 3 to 4
// while Gold, which was not sent, stays "10".
TEST_P(BackendServiceTest, OneRowPerAccountAndUpdatesKeepUnsentColumns) {
    const std::string token = Player("Saver");
    const std::string row = InsertRow(token, {{"Gold", "10"}, {"Level", 3}});
    EXPECT_EQ(service().InsertOwnRow(token, {{"table", "character"}, {"values", {{"Gold", "1"}}}}).status, 409);

    // One minute, in milliseconds. It separates the two timestamps checked below: client_date
    // keeps the insert's 12:00:00 and updatedAt moves to 12:01:00.
    now_ += 60000;
    const auto update =
        service().UpdateOwnRow(token, {{"table", "character"}, {"inDate", row}, {"values", {{"Level", 4}}}});
    ASSERT_EQ(update.status, 200);
    const json rows = OwnRows(token);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["Gold"], json({{"S", "10"}}));
    // The JSON type that was sent decides the wrapper: the number 4 returns under "N", while Gold
    // was sent as text and stays under "S".
    EXPECT_EQ(rows[0]["Level"], json({{"N", "4"}}));
    EXPECT_EQ(rows[0]["client_date"], json({{"S", "2024-05-01T12:00:00.000Z"}}));
    EXPECT_EQ(rows[0]["updatedAt"], json({{"S", "2024-05-01T12:01:00.000Z"}}));
    EXPECT_EQ(service().ReadOwnRows(token, {{"table", "inventory"}}).status, 404);

    // An update that writes every column again, and one more, leaves nothing of the old values.
    const json everything = {{"Gold", "20"}, {"Level", 5}, {"Stage", 2}};
    ASSERT_EQ(service().UpdateOwnRow(token, {{"table", "character"}, {"inDate", row}, {"values", everything}}).status,
              200);
    const json rewritten = OwnRows(token)[0];
    EXPECT_EQ(rewritten["Gold"], json({{"S", "20"}}));
    EXPECT_EQ(rewritten["Level"], json({{"N", "5"}}));
    EXPECT_EQ(rewritten["Stage"], json({{"N", "2"}}));
    // The three columns and the four the service adds: "inDate", "client_date", "updatedAt", "nickname".
    EXPECT_EQ(rewritten.size(), 7u);
}

// A row whose stored text is in another form than the service writes (blanks, names out of
// order, as another tool might leave it) is merged all the same, and stored in the service's
// own form afterwards.
TEST_P(BackendServiceTest, AStoredRowInAnotherFormStillMergesAnUpdate) {
    const std::string token = Player("Restored");
    const std::string row = InsertRow(token, {{"Gold", "10"}});
    // Opens the service's own storage a second time, beside the service. An empty postgresUrl in
    // the options means the test is running on SQLite.
    const backend::BackendOptions options = storage_.Options();
    std::unique_ptr<backend::Database> db;
    if (options.postgresUrl.empty()) {
        db = std::make_unique<backend::SqliteDatabase>(options.databaseFile);
    } else {
        db = std::make_unique<backend::PostgresDatabase>(options.postgresUrl);
    }
    // Reads the stored text itself, since the service's answers would show only the parsed columns
    // and hide blanks and order.
    const auto columnsText = [&] {
        return db->Read([&] { return db->Query("SELECT columns FROM character_rows WHERE in_date = ?1", {row}); })
            .Text(0, 0);
    };
    EXPECT_EQ(columnsText(), R"({"Gold":"10"})");
    // The new text is valid JSON but has blanks and puts "Zeta" first. It also brings in "Zeta"
    // and "Level", which the service had not stored for this row.
    db->Write([&] {
        db->Execute("UPDATE character_rows SET columns = ?1 WHERE in_date = ?2",
                    {std::string(R"({ "Zeta": 1, "Gold": "10", "Level": 3 })"), row});
    });

    ASSERT_EQ(
        service().UpdateOwnRow(token, {{"table", "character"}, {"inDate", row}, {"values", {{"Level", 4}}}}).status,
        200);
    // Level went from 3 to 4, Gold and Zeta were kept, and the text is compact again with its
    // names in alphabetical order.
    EXPECT_EQ(columnsText(), R"({"Gold":"10","Level":4,"Zeta":1})");
    const json rows = OwnRows(token);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["Level"], json({{"N", "4"}}));
    EXPECT_EQ(rows[0]["Zeta"], json({{"N", "1"}}));
}

// Each update request carries one fault, so a 400 points to the rule its name describes.
TEST_P(BackendServiceTest, MalformedRequestsAnswer400AndStoreNothing) {
    const std::string token = Player("Careful");
    const std::string row = InsertRow(token, {{"Gold", "1"}});
    struct Case {
        const char* name;
        json request;
    };
    // 9223372036854775808 is 2^63, one more than int64_t can hold, and needs the unsigned literal
    // to get into the JSON at all. The bytes ff and fe never occur in UTF-8, and dump() would
    // throw on that request, so failure messages print the name instead. The last case pairs a
    // good Gold with a bad Exp: one bad column must refuse the whole update.
    const std::vector<Case> updates = {
        {"not an object", json::array({1, 2})},
        {"missing values", {{"table", "character"}, {"inDate", row}}},
        {"values not an object", {{"table", "character"}, {"inDate", row}, {"values", "Gold=2"}}},
        {"unknown field", {{"table", "character"}, {"inDate", row}, {"values", {{"Gold", "2"}}}, {"extra", 1}}},
        {"inDate a number", {{"table", "character"}, {"inDate", 7}, {"values", {{"Gold", "2"}}}}},
        {"bool value", {{"table", "character"}, {"inDate", row}, {"values", {{"Gold", true}}}}},
        {"nested value", {{"table", "character"}, {"inDate", row}, {"values", {{"Gold", {{"S", "2"}}}}}}},
        {"null value", {{"table", "character"}, {"inDate", row}, {"values", {{"Gold", nullptr}}}}},
        {"beyond int64", {{"table", "character"}, {"inDate", row}, {"values", {{"Gold", 9223372036854775808ULL}}}}},
        {"oversized text", {{"table", "character"}, {"inDate", row}, {"values", {{"Gold", std::string(5000, '9')}}}}},
        {"invalid UTF-8", {{"table", "character"}, {"inDate", row}, {"values", {{"Gold", "\xff\xfe"}}}}},
        {"reserved column", {{"table", "character"}, {"inDate", row}, {"values", {{"nickname", "x"}}}}},
        {"bad column name", {{"table", "character"}, {"inDate", row}, {"values", {{"Gold; DROP", "2"}}}}},
        {"ranked column as text", {{"table", "character"}, {"inDate", row}, {"values", {{"Gold", "2"}, {"Exp", "5"}}}}},
    };
    for (const Case& c : updates) {
        const auto answer = service().UpdateOwnRow(token, c.request);
        EXPECT_EQ(answer.status, 400) << c.name;
        EXPECT_EQ(answer.body.value("error", ""), "bad request") << c.name;
        EXPECT_FALSE(answer.body.value("detail", "").empty()) << c.name;
    }
    // Still the inserted "1" after fourteen refused updates, most of which tried to change Gold.
    EXPECT_EQ(OwnRows(token)[0]["Gold"], json({{"S", "1"}}));

    // Passwords of 7 and 129 characters and an id of 65 fall outside the allowed lengths. The
    // other field is acceptable in each of these cases.
    const std::vector<Case> signUps = {
        {"id a number", {{"id", 12}, {"password", "password1"}}},
        {"short password", {{"id", "short"}, {"password", "1234567"}}},
        {"long password", {{"id", "long"}, {"password", std::string(129, 'p')}}},
        {"id with a blank", {{"id", "a b"}, {"password", "password1"}}},
        {"oversized id", {{"id", std::string(65, 'i')}, {"password", "password1"}}},
        {"missing password", {{"id", "lonely"}}},
    };
    for (const Case& c : signUps) EXPECT_EQ(service().SignUpWithPassword(c.request).status, 400) << c.name;
    // Only the account behind Player("Careful") exists, so no refused sign-up left one behind.
    EXPECT_EQ(service().ListAccounts().body["accounts"].size(), 1u);

    // Limits 0 and 101 are out of range. 2.5 is not rounded and "10" is not parsed, because both
    // fields must be JSON integers.
    const std::vector<Case> rankings = {
        {"limit zero", {{"board", backend_testing::kLevelBoard}, {"limit", 0}, {"offset", 0}}},
        {"limit too large", {{"board", backend_testing::kLevelBoard}, {"limit", 101}, {"offset", 0}}},
        {"negative offset", {{"board", backend_testing::kLevelBoard}, {"limit", 10}, {"offset", -1}}},
        {"fractional limit", {{"board", backend_testing::kLevelBoard}, {"limit", 2.5}, {"offset", 0}}},
        {"limit as text", {{"board", backend_testing::kLevelBoard}, {"limit", "10"}, {"offset", 0}}},
        {"board not a UUID", {{"board", "level"}, {"limit", 10}, {"offset", 0}}},
    };
    for (const Case& c : rankings) EXPECT_EQ(service().ReadRankingPage(token, c.request).status, 400) << c.name;
}

TEST_P(BackendServiceTest, ServerTimeVersionAndReadiness) {
    // The clock counts milliseconds, so adding 123 shows up as the .123 of the formatted time.
    now_ = kStartTime + 123;
    EXPECT_EQ(service().ReadServerTime().body["utcTime"], "2024-05-01T12:00:00.123Z");
    EXPECT_EQ(service().Start().body["ready"], true);

    // This is the answer before any version has been set.
    EXPECT_EQ(service().ReadLatestVersion().body, json({{"version", "0.0.0.0"}, {"type", "1"}}));
    ASSERT_EQ(service().SetLatestVersion({{"version", "1.0.1.0"}, {"type", "2"}}).status, 200);
    EXPECT_EQ(service().ReadLatestVersion().body, json({{"version", "1.0.1.0"}, {"type", "2"}}));
    EXPECT_EQ(service().SetLatestVersion({{"version", "1.0.1"}, {"type", "2"}}).status, 400);
    EXPECT_EQ(service().SetLatestVersion({{"version", "1..1.0"}, {"type", "2"}}).status, 400);
    EXPECT_EQ(service().ReadLatestVersion().body["version"], "1.0.1.0");

    EXPECT_EQ(service().ListBoards().body["boards"].size(), 2u);
}

// A start with an unchanged boards file writes nothing (on SQLite its log does not grow, so the
// start waits for no commit); a changed file replaces the stored boards whole: a changed range,
// a board gone and one new.
TEST_P(BackendServiceTest, AStartRewritesTheBoardsOnlyWhenTheirFileChanged) {
    backend::BackendOptions options = storage_.Options();
    // The lambda holds the fixture's this pointer, so services built from these options must not
    // outlive the test.
    options.clock = [this] { return now_; };
    // In write-ahead mode SQLite appends commits to a file named after the database plus "-wal".
    // Its size before and after a start therefore shows whether the start wrote; a file that does
    // not exist counts as 0 bytes.
    const std::filesystem::path log = options.databaseFile.string() + "-wal";
    const auto logBytes = [&] { return std::filesystem::exists(log) ? std::filesystem::file_size(log) : 0; };
    const auto before = logBytes();
    backend::BackendService unchanged(options);
    EXPECT_EQ(unchanged.ListBoards().body, service().ListBoards().body);
    if (storage_.storage() == backend_testing::Storage::Sqlite) {
        EXPECT_EQ(logBytes(), before);
    }

    // Opening the stream empties the old file. The temporary is destroyed at the end of this
    // statement, which flushes and closes the file before the next service reads it.
    std::ofstream(options.boardsFile) << R"({"boards": {")" << backend_testing::kLevelBoard
                                      << R"(": {"column": "Exp", "min": 0, "max": 1000}, )"
                                      << R"("0b6f1c2a-1111-4a2b-9c3d-000000000003": {"column": "Gold", "min": 5, "max": 9}}})";
    backend::BackendService changed(options);
    // Comparing whole arrays checks the order as well, and shows that the board on BestStage is
    // gone.
    EXPECT_EQ(changed.ListBoards().body["boards"],
              json::parse(R"([{"board": "0b6f1c2a-1111-4a2b-9c3d-000000000001", "column": "Exp", "min": 0, "max": 1000},
                              {"board": "0b6f1c2a-1111-4a2b-9c3d-000000000003", "column": "Gold", "min": 5, "max": 9}])"));
}

// An unknown token of the right length, an empty one and a short one all answer 401; a token of
// the wrong shape is not treated as a bad request.
TEST_P(BackendServiceTest, SignedInOperationsRefuseUnknownTokens) {
    const std::string stranger(43, 'A');
    EXPECT_EQ(service().ReadAccount(stranger).status, 401);
    EXPECT_EQ(service().ReadOwnRows("", {{"table", "character"}}).status, 401);
    EXPECT_EQ(service().InsertOwnRow("short", {{"table", "character"}, {"values", json::object()}}).status, 401);
    EXPECT_EQ(service().RenewToken(stranger).status, 401);
}

// Runs each test above once per storage; StorageName supplies the suffix that tells the runs
// apart.
INSTANTIATE_TEST_SUITE_P(Storages, BackendServiceTest, backend_testing::EveryStorage(), backend_testing::StorageName);

}  // namespace
