/*
 * Checks batches, in which several row and ranking operations travel in one request under an
 * idempotency key, run in order and are stored together or not at all. Small helpers build the
 * operation entries, and an entry may take its row name from the answer of an earlier insert in
 * the same batch. After a batch the tests read the row and the player's ranking score to see what
 * was kept, and one test looks up the stored hash by which a repeated key is recognised. A second
 * suite checks that a board's score range holds for ranking writes, updates and inserts alike.
 */
#include "BackendFixture.h"

#include "backend/IdempotencyStore.h"
#include "backend/PostgresDatabase.h"
#include "backend/SqliteDatabase.h"

#include <sodium.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using backend_testing::BackendFixture;
using backend_testing::kLevelBoard;
using nlohmann::json;

class BatchTest : public BackendFixture {
protected:
    // An entry has exactly these two fields; one with a third is refused in the failing cases
    // below.
    static json Op(const std::string& name, json request) {
        return {{"operation", name}, {"request", std::move(request)}};
    }
    static json Insert(json values) { return Op("InsertOwnRow", {{"table", "character"}, {"values", values}}); }
    // inDate is json and not a string so that it can hold either a row's name or the reference
    // built by AnswerOf. Ranking does the same.
    static json Update(json inDate, json values) {
        return Op("UpdateOwnRow", {{"table", "character"}, {"inDate", inDate}, {"values", values}});
    }
    static json Ranking(const std::string& column, int64_t value, json inDate) {
        return Op("SetRankingColumn",
                  {{"table", "character"}, {"column", column}, {"value", value}, {"inDate", inDate}});
    }
    // Takes the place of an inDate. The service fills in the row name answered by the operation at
    // this zero-based index of the same batch, which must be an insert that comes earlier.
    static json AnswerOf(int index) { return {{"answerOf", index}}; }

    // Produces a well-formed envelope. The tests of bad envelopes call the service directly,
    // because this helper cannot leave out a field or add one.
    backend::BackendResponse Batch(const std::string& token, const std::string& key, json operations) {
        return service().Batch(token, {{"idempotencyKey", key}, {"operations", std::move(operations)}});
    }

    // Returns the player's score on the board as text, not the position. Without a score to read
    // it gives "none", so a comparison fails with a readable value and nothing is looked up in an
    // error body.
    std::string OwnRank(const std::string& token, const std::string& board) {
        const auto answer = service().ReadOwnRank(token, {{"board", board}});
        return answer.status == 200 ? answer.body["rows"][0]["score"]["N"].get<std::string>() : "none";
    }
};

TEST_P(BatchTest, ACloudSaveInsertsTheRowAndWritesItsRankingColumnsInOneRequest) {
    const std::string token = Player("Kim");
    // The client does not know the row's name yet, so operations 1 and 2 refer to the insert at
    // index 0. All four operations then concern one row.
    const auto answer = Batch(token, "save-1",
                              {Insert({{"Gold", "1.5e+20"}, {"Level", 12}}), Ranking("Exp", 4200, AnswerOf(0)),
                               Ranking("BestStage", 30, AnswerOf(0)), Op("ReadOwnRows", {{"table", "character"}})});
    ASSERT_EQ(answer.status, 200) << answer.body.dump();
    // Answers stand in the order of the operations, each with its own status and body.
    const json& answers = answer.body["answers"];
    ASSERT_EQ(answers.size(), 4u);
    const std::string inDate = answers[0]["body"]["inDate"];
    EXPECT_EQ(answers[0]["status"], 200);
    EXPECT_EQ(answers[1], json({{"status", 200}, {"body", json::object()}}));
    // The read at the end sees what the batch wrote before it.
    const json& row = answers[3]["body"]["rows"][0];
    EXPECT_EQ(row["inDate"]["S"], inDate);
    EXPECT_EQ(row["Exp"]["N"], "4200");
    EXPECT_EQ(row["BestStage"]["N"], "30");
    EXPECT_EQ(row["Gold"]["S"], "1.5e+20");
    EXPECT_EQ(OwnRank(token, kLevelBoard), "4200");

    // The next save updates the same row, naming it.
    const auto next = Batch(token, "save-2", {Update(inDate, {{"Level", 13}}), Ranking("Exp", 5000, inDate)});
    ASSERT_EQ(next.status, 200) << next.body.dump();
    EXPECT_EQ(OwnRows(token)[0]["Level"]["N"], "13");
    EXPECT_EQ(OwnRank(token, kLevelBoard), "5000");
}

TEST_P(BatchTest, AFailingOperationStoresNothingAndIsNamed) {
    const std::string token = Player("Kim");
    const std::string inDate = InsertRow(token, {{"Level", 1}});
    // Sets the baseline that each case must leave untouched: Level 1 and a score of 100.
    service().SetRankingColumn(token, {{"table", "character"}, {"column", "Exp"}, {"value", 100}, {"inDate", inDate}});

    struct Case {
        const char* what;
        json operations;
        int status;
        size_t failedIndex;
    };
    // Where the failing index is 1, the operation before it is valid and may already have run, so
    // a batch without rollback would leave Level 2 or a score of 900. The reference to a later
    // step fails at index 0, since answer 1 does not exist yet when it is needed. An update's
    // answer cannot be referred to, only an insert's.
    const std::vector<Case> cases = {
        {"a second insert", {Ranking("Exp", 900, inDate), Insert({{"Level", 2}})}, 409, 1},
        {"another row", {Update(inDate, {{"Level", 2}}), Update("2024-05-01T12:00:00.000Z-00000000", json::object())}, 404, 1},
        {"an unranked column", {Update(inDate, {{"Level", 2}}), Ranking("Level", 2, inDate)}, 400, 1},
        {"a bad value after good ones", {Update(inDate, {{"Level", 2}}), Update(inDate, {{"inDate", "x"}})}, 400, 1},
        {"an operation that is not batched", {Update(inDate, {{"Level", 2}}), Op("RegisterNickname", {})}, 400, 1},
        {"an answer of a later step", {Ranking("Exp", 900, AnswerOf(1)), Insert(json::object())}, 400, 0},
        {"an answer of an update", {Update(inDate, json::object()), Ranking("Exp", 900, AnswerOf(0))}, 400, 1},
        {"an entry with an extra field", {json{{"operation", "ReadOwnRows"}, {"request", {{"table", "character"}}}, {"x", 1}}},
         400, 0},
    };
    for (const Case& c : cases) {
        // The key is made from the case's name, so no case is taken for a repeat of another.
        const auto answer = Batch(token, std::string("key-") + c.what, c.operations);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body.dump();
        // 99 is an index no case expects, so a missing failedIndex shows up as a mismatch and does
        // not throw.
        EXPECT_EQ(answer.body.value("failedIndex", size_t{99}), c.failedIndex) << c.what;
        EXPECT_TRUE(answer.body.contains("error")) << c.what;
        EXPECT_EQ(OwnRows(token)[0]["Level"]["N"], "1") << c.what;
        EXPECT_EQ(OwnRank(token, kLevelBoard), "100") << c.what;
    }

    // These faults lie in the envelope: no operations, 17 of them, an empty key, a key of 65
    // characters, no key, and an extra field. No single operation is to blame, so the answer must
    // not name one.
    const std::vector<json> badEnvelopes = {
        {{"idempotencyKey", "k"}, {"operations", json::array()}},
        {{"idempotencyKey", "k"}, {"operations", std::vector<json>(17, Update(inDate, json::object()))}},
        {{"idempotencyKey", ""}, {"operations", {Update(inDate, json::object())}}},
        {{"idempotencyKey", std::string(65, 'k')}, {"operations", {Update(inDate, json::object())}}},
        {{"operations", {Update(inDate, json::object())}}},
        {{"idempotencyKey", "k"}, {"operations", {Update(inDate, json::object())}}, {"extra", true}},
    };
    for (const json& envelope : badEnvelopes) {
        const auto answer = service().Batch(token, envelope);
        EXPECT_EQ(answer.status, 400) << envelope.dump().substr(0, 200);
        EXPECT_FALSE(answer.body.contains("failedIndex"));
    }
    EXPECT_EQ(Batch("not-a-token", "k", {Update(inDate, json::object())}).status, 401);
}

TEST_P(BatchTest, ARepeatedKeyAnswersTheFirstAnswerAndAppliesNothingTwice) {
    const std::string token = Player("Kim");
    // The insert makes a second run visible: an account may have one row only, so running this
    // batch again could not answer 200.
    const json save = {Insert({{"Level", 5}}), Ranking("Exp", 300, AnswerOf(0))};
    const auto first = Batch(token, "retry-me", save);
    ASSERT_EQ(first.status, 200) << first.body.dump();
    const std::string updatedAt = OwnRows(token)[0]["updatedAt"]["S"];

    // With the clock a minute further on, a second write to the row would show in updatedAt.
    now_ += 60'000;
    // The answer was lost in a timeout: the same batch again would be a second insert (409).
    const auto repeated = Batch(token, "retry-me", save);
    EXPECT_EQ(repeated.status, 200);
    EXPECT_EQ(repeated.body, first.body);
    EXPECT_EQ(OwnRows(token)[0]["updatedAt"]["S"], updatedAt);

    // The same key for another batch is refused rather than answered with the wrong answer.
    const auto reused = Batch(token, "retry-me", {Insert({{"Level", 6}})});
    EXPECT_EQ(reused.status, 409);
    EXPECT_EQ(reused.body["error"], "idempotency key reused");

    // Keys are the account's own: another player's same key is a batch of its own.
    const std::string other = Player("Lee");
    EXPECT_EQ(Batch(other, "retry-me", save).status, 200);

    // After the retention the key is forgotten and the batch runs again.
    now_ += backend::IdempotencyStore::kRetentionMs;
    const std::string later =
        service().SignInWithPassword({{"id", "Kim-login"}, {"password", "password1"}}).body.value("token", "");
    const auto late = Batch(later, "retry-me", save);
    // The 409 now comes from the insert at index 0 meeting the row that already exists, which
    // shows the batch really ran. A remembered key would have answered 200.
    EXPECT_EQ(late.status, 409);
    EXPECT_EQ(late.body["failedIndex"], 0);
}

// A key's record is matched by the hash of the batch's operations as compact JSON text, so a
// record stored before the service was restarted or upgraded still answers its retry.
TEST_P(BatchTest, AKeysRecordHoldsTheHashOfTheOperationsCompactText) {
    const std::string kim = Player("Kim");
    const std::string inDate = InsertRow(kim, {{"Level", 1}});
    // Values whose text form is easy to change by accident: an integer beyond 32 bits, a quote and
    // a line break that need escaping, Korean letters and a fraction.
    const json values = {{"Exp", 9000000000LL}, {"Gold", "1.5e+20"}, {"Name", "용사 \"1\"\n"}, {"Ratio", 0.25}};
    struct Case {
        std::string token;
        std::string key;
        json operations;
    };
    // The keys differ because the lookup below filters by key alone, without the account; a shared
    // key would return two records.
    const Case cases[] = {
        {kim, "update", {Update(inDate, values), Ranking("BestStage", 3, inDate), Op("ReadOwnRows", {{"table", "character"}})}},
        {Player("Lee"), "insert", {Insert(values), Update(AnswerOf(0), {{"Level", 2}})}},
    };
    const backend::BackendOptions options = storage_.Options();
    // The first branch is converted by hand because the two make_unique results have unrelated
    // types, and the conditional operator needs one to convert to the other.
    const std::unique_ptr<backend::Database> db =
        GetParam() == backend_testing::Storage::Postgres
            ? std::unique_ptr<backend::Database>(std::make_unique<backend::PostgresDatabase>(options.postgresUrl))
            : std::make_unique<backend::SqliteDatabase>(options.databaseFile);
    for (const Case& c : cases) {
        const auto answer = Batch(c.token, c.key, c.operations);
        ASSERT_EQ(answer.status, 200) << answer.body.dump();
        // dump() without arguments writes no blanks and orders object names alphabetically. Only
        // the operations are hashed, not the key or the rest of the envelope.
        const std::string text = c.operations.dump();
        backend::SqlBlob expected(crypto_generichash_BYTES);
        // This is libsodium's generic hash at its default size and without a key. A change to the
        // algorithm, the size or the text being hashed would make stored records stop matching
        // their retries.
        crypto_generichash(expected.data(), expected.size(), reinterpret_cast<const unsigned char*>(text.data()),
                           text.size(), nullptr, 0);
        const backend::SqlRows stored = db->Read([&] {
            return db->Query("SELECT request_hash FROM idempotency_records WHERE idempotency_key = ?1", {c.key});
        });
        ASSERT_EQ(stored.size(), 1u) << c.key;
        EXPECT_EQ(stored.Blob(0, 0), expected) << c.key;
    }
}

INSTANTIATE_TEST_SUITE_P(Storages, BatchTest, backend_testing::EveryStorage(), backend_testing::StorageName);

}  // namespace

namespace {

using backend_testing::kAreaBoard;

class ScoreRangeTest : public BackendFixture {};

// One score past 2^31 - 1 on a board the game reads as 32-bit used to empty the board's first
// page for every player; the board's range keeps it out, however it is written.
TEST_P(ScoreRangeTest, AScoreOutsideItsBoardsRangeIsRefusedAndNothingIsStored) {
    const std::string token = Player("Kim");
    const std::string inDate = InsertRow(token, {{"BestStage", 7}});
    // Writes one ranking column of Kim's row and returns just the status, so each bound below fits
    // on a line.
    const auto set = [&](const std::string& column, int64_t value) {
        return service()
            .SetRankingColumn(token, {{"table", "character"}, {"column", column}, {"value", value}, {"inDate", inDate}})
            .status;
    };
    // The range includes its ends: 2147483647 is accepted, while one more, or one less than the
    // minimum of -2147483648, is refused.
    EXPECT_EQ(set("BestStage", 2147483647), 200);
    EXPECT_EQ(set("BestStage", 2147483648LL), 400);
    EXPECT_EQ(set("BestStage", -2147483649LL), 400);
    // Updates and inserts can write a ranked column too, so they must apply the same range as
    // SetRankingColumn.
    EXPECT_EQ(service()
                  .UpdateOwnRow(token, {{"table", "character"}, {"inDate", inDate}, {"values", {{"BestStage", 3000000000LL}}}})
                  .status,
              400);
    EXPECT_EQ(service().InsertOwnRow(Player("Lee"), {{"table", "character"}, {"values", {{"BestStage", 3000000000LL}}}})
                  .status,
              400);
    // The level board declares 64-bit experience totals from 0.
    EXPECT_EQ(set("Exp", 12345678901234LL), 200);
    EXPECT_EQ(set("Exp", -1), 400);

    const json boards = service().ListBoards().body["boards"];
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(boards[1], json({{"board", kAreaBoard}, {"column", "BestStage"}, {"min", -2147483648LL},
                               {"max", 2147483647}}));

    // Only Kim is on the page, as Lee's insert was refused whole, and the score is the last
    // accepted one and none of the refused values.
    const auto page = service().ReadRankingPage(token, {{"board", kAreaBoard}, {"limit", 10}, {"offset", 0}});
    ASSERT_EQ(page.body["rows"].size(), 1u) << page.body.dump();
    EXPECT_EQ(page.body["rows"][0]["score"]["N"], "2147483647");
    EXPECT_EQ(OwnRows(token)[0]["BestStage"]["N"], "2147483647");
}

INSTANTIATE_TEST_SUITE_P(Storages, ScoreRangeTest, backend_testing::EveryStorage(), backend_testing::StorageName);

}  // namespace
