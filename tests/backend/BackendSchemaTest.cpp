#include "BackendFixture.h"

#include "backend/BackendSchema.h"
#include "backend/PostgresDatabase.h"
#include "backend/SqliteDatabase.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using backend::BackendSchema;
using nlohmann::json;
using backend_testing::Storage;
using backend_testing::TestStorage;

// Takes a database of the current layout back to the layout of schema `version` by undoing what
// each later step added (the stamp is the caller's): 2 the boards' score ranges and the batches'
// records, 3 the rate-limit buckets, 4 the boards' counts, 5 the sessions' ids, 6 the counts'
// four levels (schema 5 counted per bucket and per block of 2048 buckets, each count split over
// four shards by account: rebuilt here from the buckets, all in the first shard), 7 the ranking
// entries keyed by account first (keyed by column first again, with the index by account) and
// the rows' half-filled pages.
void UndoStepsAfter(backend::Database& db, int64_t version) {
    const bool postgres = db.dialect() == backend::Database::Dialect::Postgres;
    const std::vector<std::vector<const char*>> added = {
        {"ALTER TABLE boards DROP COLUMN min_score", "ALTER TABLE boards DROP COLUMN max_score",
         "DROP TABLE idempotency_records"},
        {"DROP TABLE rate_limits"},
        {"DROP TABLE ranking_counts", "DROP INDEX ranking_entries_by_account"},
        {"DROP INDEX sessions_by_session", "ALTER TABLE sessions DROP COLUMN session_id"},
        {"ALTER TABLE ranking_counts RENAME TO ranking_counts_in_levels",
         "CREATE TABLE ranking_counts (column_name TEXT NOT NULL, level INTEGER NOT NULL CHECK (level IN (0, 1)), "
         "bucket INTEGER NOT NULL, shard INTEGER NOT NULL, entries INTEGER NOT NULL, "
         "PRIMARY KEY (column_name, level, bucket, shard))",
         "INSERT INTO ranking_counts SELECT column_name, 0, bucket, 0, SUM(entries) FROM ranking_counts_in_levels "
         "WHERE level = 0 GROUP BY column_name, bucket",
         "INSERT INTO ranking_counts SELECT column_name, 1, bucket >> 11, 0, SUM(entries) "
         "FROM ranking_counts_in_levels WHERE level = 0 GROUP BY column_name, bucket >> 11",
         "DROP TABLE ranking_counts_in_levels"},
        postgres ? std::vector<const char*>{"ALTER TABLE ranking_entries DROP CONSTRAINT ranking_entries_pkey",
                                            "ALTER TABLE ranking_entries ADD CONSTRAINT ranking_entries_pkey "
                                            "PRIMARY KEY (column_name, account_id)",
                                            "CREATE INDEX ranking_entries_by_account ON ranking_entries(account_id)",
                                            "ALTER TABLE character_rows RESET (fillfactor)"}
                 : std::vector<const char*>{"ALTER TABLE ranking_entries RENAME TO ranking_entries_rekeyed",
                                            "CREATE TABLE ranking_entries (column_name TEXT NOT NULL, "
                                            "account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE, "
                                            "score INTEGER NOT NULL, reached_at INTEGER NOT NULL, "
                                            "PRIMARY KEY (column_name, account_id)) STRICT, WITHOUT ROWID",
                                            "INSERT INTO ranking_entries SELECT column_name, account_id, score, "
                                            "reached_at FROM ranking_entries_rekeyed",
                                            "DROP TABLE ranking_entries_rekeyed",
                                            "CREATE INDEX ranking_order ON ranking_entries(column_name, score DESC, "
                                            "reached_at, account_id)",
                                            "CREATE INDEX ranking_entries_by_account ON ranking_entries(account_id)"},
    };
    for (int64_t step = BackendSchema::kVersion; step > version; --step) {
        for (const char* undo : added[static_cast<size_t>(step - 2)]) db.ExecuteScript(undo);
    }
}

// The nicknames of the level board's page at `offset`, as `token`'s player reads it.
std::vector<std::string> LevelPage(backend::BackendService& service, const std::string& token, int64_t offset = 0) {
    const auto page =
        service.ReadRankingPage(token, {{"board", backend_testing::kLevelBoard}, {"limit", 10}, {"offset", offset}});
    std::vector<std::string> listed;
    for (const json& row : page.body["rows"]) listed.push_back(row["nickname"]);
    return listed;
}

// The player's own rank on the level board, or the answer's status when it has none.
std::string LevelRank(backend::BackendService& service, const std::string& token) {
    const auto own = service.ReadOwnRank(token, {{"board", backend_testing::kLevelBoard}});
    return own.status == 200 ? own.body["rows"][0]["rank"]["N"].get<std::string>() : std::to_string(own.status);
}

class BackendSchemaTest : public ::testing::TestWithParam<Storage> {
protected:
    // A connection of the storage's own, beside the service's, for writing what the test needs.
    std::unique_ptr<backend::Database> OpenRaw() const {
        const backend::BackendOptions options = storage_.Options();
        if (GetParam() == Storage::Postgres) return std::make_unique<backend::PostgresDatabase>(options.postgresUrl);
        return std::make_unique<backend::SqliteDatabase>(options.databaseFile);
    }
    // Sets the stored schema version by hand, as an older or a later service would have left it.
    void StampVersion(backend::Database& db, int64_t version) const {
        if (GetParam() == Storage::Postgres) {
            db.Write([&] { db.Execute("UPDATE schema_version SET version = ?1", {version}); });
        } else {
            db.ExecuteScript("PRAGMA user_version = " + std::to_string(version));
        }
    }
    // Takes the database back to the layout of schema `version`, stamped with it.
    void TakeBackTo(int64_t version) const {
        const auto db = OpenRaw();
        db->Write([&] { UndoStepsAfter(*db, version); });
        StampVersion(*db, version);
    }
    std::string SignUp(const std::string& id) const {
        backend::BackendService service(storage_.Options());
        return service.SignUpWithPassword({{"id", id}, {"password", "password1"}}).body.value("token", "");
    }

    TestStorage storage_{GetParam()};
};

TEST_P(BackendSchemaTest, ADatabaseOfTheFirstLayoutIsMigratedAndKeepsItsAccounts) {
    const std::string token = SignUp("veteran");
    {
        // The first layout had no score ranges, batch records, rate-limit buckets or session ids.
        TakeBackTo(1);
        EXPECT_EQ(BackendSchema::VersionOf(*OpenRaw()), 1);
    }
    // The stored boards are kept, as an instance started without a boards file keeps them.
    backend::BackendOptions options = storage_.Options();
    options.boardsFile.clear();
    backend::BackendService reopened(options);
    EXPECT_EQ(reopened.TokenAlive(token).status, 200);
    EXPECT_EQ(reopened.SignInWithPassword({{"id", "veteran"}, {"password", "password1"}}).status, 200);
    const auto db = OpenRaw();
    EXPECT_EQ(BackendSchema::VersionOf(*db), BackendSchema::kVersion);
    EXPECT_NO_THROW(db->Read([&] { db->Query("SELECT bucket, window_start, attempts FROM rate_limits"); }));
    EXPECT_NO_THROW(db->Read([&] { db->Query("SELECT account_id, idempotency_key FROM idempotency_records"); }));
    // Boards of the first layout take the 32-bit range.
    const backend::SqlRows ranges =
        db->Read([&] { return db->Query("SELECT min_score, max_score FROM boards ORDER BY board_id"); });
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges.Int64(0, 0), -2147483648LL);
    EXPECT_EQ(ranges.Int64(0, 1), 2147483647LL);
    // A session kept from before is a sign-in of its own, and signs out like one.
    EXPECT_EQ(reopened.SignOut(token).status, 200);
    EXPECT_EQ(reopened.TokenAlive(token).status, 401);
}

// Entries written before the boards kept counts are counted when the database is brought
// forward: only named, unblocked accounts, and ranks read from the counts match the entries.
TEST_P(BackendSchemaTest, EntriesOfTheLayoutBeforeTheCountsAreCountedByTheMigration) {
    int64_t now = backend_testing::kStartTime;
    backend::BackendOptions options = storage_.Options();
    options.clock = [&] { return now; };
    std::map<std::string, std::string> tokens;
    {
        backend::BackendService service(options);
        const auto play = [&](const std::string& name, bool named, int64_t exp) {
            const std::string token =
                service.SignUpWithPassword({{"id", name}, {"password", "password1"}}).body.value("token", "");
            if (named) {
                ASSERT_EQ(service.RegisterNickname(token, {{"nickname", name}}).status, 200);
            }
            const auto saved = service.InsertOwnRow(token, {{"table", "character"}, {"values", {{"Exp", exp}}}});
            ASSERT_EQ(saved.status, 200) << saved.body.dump();
            tokens[name] = token;
            ++now;
        };
        play("Ann", true, 50);
        play("Bob", true, 70);
        play("Cid", true, 50);
        play("Dan", false, 60);
        play("Eve", true, 90);
        const json accounts = service.ListAccounts().body["accounts"];
        ASSERT_EQ(service.BlockAccount({{"account", accounts[4]["account"]}, {"reason", "cheat"}}).status, 200);
    }
    TakeBackTo(3);
    options.boardsFile.clear();
    backend::BackendService reopened(options);
    EXPECT_EQ(BackendSchema::VersionOf(*OpenRaw()), BackendSchema::kVersion);
    const auto names = [&] { return LevelPage(reopened, tokens["Ann"]); };
    const auto rank = [&](const std::string& name) { return LevelRank(reopened, tokens[name]); };
    EXPECT_EQ(names(), (std::vector<std::string>{"Bob", "Ann", "Cid"}));
    EXPECT_EQ(rank("Cid"), "3");
    EXPECT_EQ(rank("Dan"), "404");
    // A nickname given after the migration lists the score it already had.
    ASSERT_EQ(reopened.RegisterNickname(tokens["Dan"], {{"nickname", "Dan"}}).status, 200);
    EXPECT_EQ(names(), (std::vector<std::string>{"Bob", "Dan", "Ann", "Cid"}));
    EXPECT_EQ(rank("Cid"), "4");
    EXPECT_EQ(rank("Dan"), "2");
}

// Counts of schema 5 (per bucket and per block of 2048 buckets) do not fit the groups of four
// levels: the migration counts the stored entries afresh, so ranks across the groups' edges, a
// tie and a nickname given afterwards come out as the entries say.
TEST_P(BackendSchemaTest, CountsOfTheTwoLevelLayoutAreCountedAnewInFourLevels) {
    int64_t now = backend_testing::kStartTime;
    backend::BackendOptions options = storage_.Options();
    options.clock = [&] { return now; };
    std::map<std::string, std::string> tokens;
    {
        backend::BackendService service(options);
        // Scores on either side of the first groups of levels 1 to 3, a tie and one of 2^40.
        const std::vector<std::tuple<std::string, bool, int64_t>> players = {
            {"Ann", true, 50},      {"Bob", true, 5000},        {"Cid", true, 4194304},
            {"Dan", true, 5000},    {"Eve", true, int64_t{1} << 40}, {"Fay", false, 70},
        };
        for (const auto& [name, named, exp] : players) {
            const auto signedUp = service.SignUpWithPassword({{"id", name}, {"password", "password1"}});
            tokens[name] = signedUp.body.value("token", "");
            if (named) {
                ASSERT_EQ(service.RegisterNickname(tokens[name], {{"nickname", name}}).status, 200);
            }
            ASSERT_EQ(service.InsertOwnRow(tokens[name], {{"table", "character"}, {"values", {{"Exp", exp}}}}).status,
                      200);
            ++now;
        }
    }
    TakeBackTo(5);
    options.boardsFile.clear();
    backend::BackendService reopened(options);
    EXPECT_EQ(BackendSchema::VersionOf(*OpenRaw()), BackendSchema::kVersion);
    const auto names = [&](int64_t offset) { return LevelPage(reopened, tokens["Ann"], offset); };
    const auto rank = [&](const std::string& name) { return LevelRank(reopened, tokens[name]); };
    EXPECT_EQ(names(0), (std::vector<std::string>{"Eve", "Cid", "Bob", "Dan", "Ann"}));
    EXPECT_EQ(names(3), (std::vector<std::string>{"Dan", "Ann"}));
    EXPECT_EQ(rank("Dan"), "4");
    EXPECT_EQ(rank("Ann"), "5");
    ASSERT_EQ(reopened.RegisterNickname(tokens["Fay"], {{"nickname", "Fay"}}).status, 200);
    EXPECT_EQ(names(4), (std::vector<std::string>{"Fay", "Ann"}));
    EXPECT_EQ(rank("Ann"), "6");
}

// Entries keyed by column first (schema 6) are keyed by account first after the migration,
// without the separate index by account: the entries, their times reached and their ranks stay,
// a save moves its scores, and a block (which finds the account's entries by the new key) takes
// them off the board.
TEST_P(BackendSchemaTest, EntriesKeyedByColumnAreKeyedByAccountAndKeepTheirRanks) {
    int64_t now = backend_testing::kStartTime;
    backend::BackendOptions options = storage_.Options();
    options.clock = [&] { return now; };
    std::map<std::string, std::string> tokens;
    std::map<std::string, std::string> rows;
    {
        backend::BackendService service(options);
        // Ann and Cid tie; Ann reached the score first.
        for (const auto& [name, exp] : std::vector<std::pair<std::string, int64_t>>{{"Ann", 50}, {"Bob", 70}, {"Cid", 50}}) {
            tokens[name] = service.SignUpWithPassword({{"id", name}, {"password", "password1"}}).body.value("token", "");
            ASSERT_EQ(service.RegisterNickname(tokens[name], {{"nickname", name}}).status, 200);
            const auto saved = service.InsertOwnRow(tokens[name], {{"table", "character"}, {"values", {{"Exp", exp}}}});
            ASSERT_EQ(saved.status, 200) << saved.body.dump();
            rows[name] = saved.body["inDate"];
            ++now;
        }
    }
    TakeBackTo(6);
    options.boardsFile.clear();
    backend::BackendService reopened(options);
    const auto db = OpenRaw();
    EXPECT_EQ(BackendSchema::VersionOf(*db), BackendSchema::kVersion);
    const bool postgres = GetParam() == Storage::Postgres;
    const std::string byAccountIndex =
        postgres ? "SELECT CAST(to_regclass('ranking_entries_by_account') IS NOT NULL AS INTEGER)"
                 : "SELECT COUNT(*) FROM sqlite_schema WHERE name = 'ranking_entries_by_account'";
    EXPECT_EQ(db->Read([&] { return db->Query(byAccountIndex).Int64(0, 0); }), 0);
    if (postgres) {
        const backend::SqlRows reloptions = db->Read([&] {
            return db->Query("SELECT array_to_string(reloptions, ',') FROM pg_class WHERE oid = to_regclass('character_rows')");
        });
        EXPECT_EQ(reloptions.Text(0, 0), "fillfactor=50");
    }
    const auto names = [&] { return LevelPage(reopened, tokens["Ann"]); };
    const auto rank = [&](const std::string& name) { return LevelRank(reopened, tokens[name]); };
    EXPECT_EQ(names(), (std::vector<std::string>{"Bob", "Ann", "Cid"}));
    EXPECT_EQ(rank("Cid"), "3");
    ++now;
    ASSERT_EQ(reopened.UpdateOwnRow(tokens["Cid"], {{"table", "character"}, {"inDate", rows["Cid"]}, {"values", {{"Exp", 80}}}})
                  .status,
              200);
    EXPECT_EQ(names(), (std::vector<std::string>{"Cid", "Bob", "Ann"}));
    const json accounts = reopened.ListAccounts().body["accounts"];
    ASSERT_EQ(reopened.BlockAccount({{"account", accounts[2]["account"]}, {"reason", "cheat"}}).status, 200);
    EXPECT_EQ(names(), (std::vector<std::string>{"Bob", "Ann"}));
    EXPECT_EQ(rank("Ann"), "2");
}

TEST_P(BackendSchemaTest, ALaterSchemaAndAnotherProgramsTablesAreRefusedAndLeftAlone) {
    SignUp("first");
    {
        const auto db = OpenRaw();
        StampVersion(*db, BackendSchema::kVersion + 1);
        try {
            backend::BackendService service(storage_.Options());
            FAIL() << "a later schema was taken";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("later outpost-backend"), std::string::npos) << error.what();
        }
    }

    TestStorage theirs(GetParam());
    const backend::BackendOptions options = theirs.Options();
    std::unique_ptr<backend::Database> db;
    if (GetParam() == Storage::Postgres) {
        db = std::make_unique<backend::PostgresDatabase>(options.postgresUrl);
    } else {
        db = std::make_unique<backend::SqliteDatabase>(options.databaseFile);
    }
    db->Write([&] { db->ExecuteScript("CREATE TABLE notes (body TEXT)"); });
    try {
        backend::BackendService service(options);
        FAIL() << "a foreign database was taken";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("is not an outpost-backend database"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(BackendSchema::VersionOf(*db), 0);
}

TEST_P(BackendSchemaTest, InstancesStartingAtOnceOnAnEmptyDatabaseAllStart) {
    constexpr int kInstances = 4;
    std::vector<std::thread> starts;
    std::vector<std::string> failures(kInstances);
    // Made once: making them writes the board file, which the instances read as they start.
    const backend::BackendOptions options = storage_.Options();
    for (int i = 0; i < kInstances; ++i) {
        starts.emplace_back([&, i] {
            try {
                backend::BackendService service(options);
                if (service.ReadLatestVersion().status != 200) failures[i] = "no version";
            } catch (const std::exception& error) {
                failures[i] = error.what();
            }
        });
    }
    for (std::thread& start : starts) start.join();
    for (const std::string& failure : failures) EXPECT_EQ(failure, "");
    EXPECT_EQ(BackendSchema::VersionOf(*OpenRaw()), BackendSchema::kVersion);
}

INSTANTIATE_TEST_SUITE_P(Storages, BackendSchemaTest, backend_testing::EveryStorage(), backend_testing::StorageName);

std::vector<std::string> Tables(backend::SqliteDatabase& db) {
    std::vector<std::string> names;
    db.Read([&] {
        const backend::SqlRows rows = db.Query("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name");
        for (size_t row = 0; row < rows.size(); ++row) names.push_back(rows.Text(row, 0));
    });
    return names;
}

TEST(SqliteSchemaTest, AnotherProgramsFileKeepsItsTablesAndOneOfOursFromBeforeTheStampIsTaken) {
    testing_support::TempDir dir;
    const auto foreign = dir.path() / "theirs.sqlite";
    backend::SqliteDatabase(foreign).ExecuteScript("CREATE TABLE notes (body TEXT)");
    backend::SqliteDatabase theirs(foreign);
    EXPECT_THROW(BackendSchema::Apply(theirs, foreign.string()), std::runtime_error);
    EXPECT_EQ(Tables(theirs), std::vector<std::string>{"notes"});

    const backend::BackendOptions options = backend_testing::TestOptions(dir.path());
    std::string token;
    {
        backend::BackendService service(options);
        token = service.SignUpWithPassword({{"id", "veteran"}, {"password", "password1"}}).body.value("token", "");
    }
    {
        // A file written before the stamp existed: the first layout, header fields zero.
        backend::SqliteDatabase db(options.databaseFile);
        UndoStepsAfter(db, 1);
        db.ExecuteScript("PRAGMA application_id = 0");
        db.ExecuteScript("PRAGMA user_version = 0");
    }
    backend::BackendService reopened(options);
    EXPECT_EQ(reopened.TokenAlive(token).status, 200);
    backend::SqliteDatabase db(options.databaseFile);
    EXPECT_EQ(BackendSchema::VersionOf(db), BackendSchema::kVersion);
}

}  // namespace

namespace {

// Every table, index and stored row of the layout, with the SQL that made each (spaces and quotes
// taken out: a column added by a step is written into its table's SQL as if it had been there,
// and a table a step rebuilt and renamed has its new name quoted).
std::vector<std::string> Layout(const std::filesystem::path& file) {
    backend::SqliteDatabase db(file);
    std::vector<std::string> layout;
    const backend::SqlRows objects = db.Read([&] {
        return db.Query("SELECT type || ' ' || name || ' ' || tbl_name || ' ' || coalesce(sql, '') FROM sqlite_schema "
                        "ORDER BY type, name");
    });
    for (size_t i = 0; i < objects.size(); ++i) {
        std::string object = objects.Text(i, 0);
        std::erase_if(object, [](char c) { return c == ' ' || c == '\n' || c == '"'; });
        layout.push_back(object);
    }
    const backend::SqlRows version = db.Read([&] { return db.Query("SELECT id, version, type FROM latest_version"); });
    layout.push_back(version.Text(0, 1) + " " + version.Text(0, 2));
    return layout;
}

// A new file is given the layout in one script, without the steps; it must be exactly what the
// steps make of an empty file (stamped, so the service takes it through every step).
TEST(SqliteSchemaTest, ANewFileGetsTheLayoutTheStepsMake) {
    testing_support::TempDir dir;
    backend::BackendOptions fresh = backend_testing::TestOptions(dir.path());
    backend::BackendOptions stepped = fresh;
    stepped.databaseFile = dir.path() / "stepped.sqlite";
    { backend::SqliteDatabase db(stepped.databaseFile); db.ExecuteScript("PRAGMA application_id = 1330659915"); }
    { backend::BackendService service(fresh); }
    { backend::BackendService service(stepped); }
    const std::vector<std::string> layout = Layout(fresh.databaseFile);
    EXPECT_GT(layout.size(), 20u);
    EXPECT_EQ(layout, Layout(stepped.databaseFile));
}

// A file of the first layout has boards without score ranges and no batch records: it opens with
// the 32-bit range on every board it already has.
TEST(SqliteSchemaTest, AFileOfTheFirstLayoutGetsScoreRangesAndTheBatchRecords) {
    testing_support::TempDir dir;
    backend::BackendOptions options = backend_testing::TestOptions(dir.path());
    const auto file = options.databaseFile;
    { backend::BackendService service(options); }
    {
        backend::SqliteDatabase db(file);
        UndoStepsAfter(db, 1);
        db.ExecuteScript("UPDATE boards SET column_name = 'Exp'");
        db.ExecuteScript("PRAGMA user_version = 1");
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
