#include "BackendFixture.h"

#include "backend/BackendSchema.h"
#include "backend/SqliteDatabase.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Tables(backend::SqliteDatabase& db) {
    std::vector<std::string> names;
    db.Read([&] {
        auto& select = db.Statement("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name");
        while (select.Step()) names.push_back(select.Text(0));
    });
    return names;
}

TEST(BackendSchemaTest, AnotherProgramsDatabaseIsRefusedAndGetsNoTablesOfOurs) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "theirs.sqlite";
    backend::SqliteDatabase(file).Exec("CREATE TABLE notes (body TEXT)");

    backend::SqliteDatabase db(file);
    try {
        backend::BackendSchema::Apply(db, file);
        FAIL() << "a foreign database was taken";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(file.string() + " is not an outpost-backend database"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(Tables(db), std::vector<std::string>{"notes"});
}

TEST(BackendSchemaTest, AFreshFileAndOneOfOursFromBeforeTheStampAreTaken) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "backend.sqlite";
    backend::BackendOptions options = backend_testing::TestOptions(dir.path());
    std::string token;
    {
        backend::BackendService service(options);
        token = service.SignUpWithPassword({{"id", "veteran"}, {"password", "password1"}}).body.value("token", "");
    }
    {
        // A file written before the stamp existed: our tables, header fields zero.
        backend::SqliteDatabase db(file);
        db.Exec("PRAGMA application_id = 0");
        db.Exec("PRAGMA user_version = 0");
    }
    backend::BackendService reopened(options);
    EXPECT_EQ(reopened.TokenAlive(token).status, 200);
    backend::SqliteDatabase db(file);
    EXPECT_NO_THROW(backend::BackendSchema::Apply(db, file));
    db.Exec("PRAGMA user_version = 99");
    EXPECT_THROW(backend::BackendSchema::Apply(db, file), std::runtime_error);
}

}  // namespace

namespace {

// A file of the first layout has boards without score ranges and no batch records: it opens with
// the 32-bit range on every board it already has.
TEST(BackendSchemaTest, AFileOfTheFirstLayoutGetsScoreRangesAndTheBatchRecords) {
    testing_support::TempDir dir;
    backend::BackendOptions options = backend_testing::TestOptions(dir.path());
    const auto file = options.databaseFile;
    { backend::BackendService service(options); }
    {
        backend::SqliteDatabase db(file);
        db.Exec("DROP TABLE idempotency_records");
        db.Exec("ALTER TABLE boards DROP COLUMN min_score");
        db.Exec("ALTER TABLE boards DROP COLUMN max_score");
        db.Exec("UPDATE boards SET column_name = 'Exp'");
        db.Exec("PRAGMA user_version = 1");
    }
    options.boardsFile.clear();
    backend::BackendService reopened(options);
    const std::string token =
        reopened.SignUpWithPassword({{"id", "veteran"}, {"password", "password1"}}).body.value("token", "");
    const auto saved = reopened.Batch(
        token, {{"idempotencyKey", "k"},
                {"operations", {{{"operation", "InsertOwnRow"},
                                 {"request", {{"table", "character"}, {"values", {{"Exp", 2147483647}}}}}}}}});
    EXPECT_EQ(saved.status, 200) << saved.body.dump();
    const auto tooBig = reopened.InsertOwnRow(token, {{"table", "character"}, {"values", {{"Exp", 2147483648LL}}}});
    EXPECT_EQ(tooBig.status, 400) << tooBig.body.dump();
}

}  // namespace
