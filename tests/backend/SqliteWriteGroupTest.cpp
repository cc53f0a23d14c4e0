#include "backend/DatabaseError.h"
#include "backend/SqliteDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using backend::SqliteDatabase;

constexpr int kWriters = 5;  // connections writing at once

int64_t Count(SqliteDatabase& db, const std::string& where) {
    return db.Read([&] { return db.Query("SELECT COUNT(*) FROM saves WHERE " + where).Int64(0, 0); });
}

// Five connections' shared writes go out in one commit: the first, finding nothing under way,
// waits for the file's write lock, and the four that queue meanwhile join its transaction before
// it commits.
// The one that fails leaves nothing behind, the others are all stored and each hears its own
// outcome.
TEST(SqliteWriteGroupTest, WritesArrivingTogetherShareACommitAndAFailureStaysAlone) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "group.sqlite";
    std::vector<std::unique_ptr<SqliteDatabase>> dbs;
    for (int i = 0; i < kWriters; ++i) dbs.push_back(std::make_unique<SqliteDatabase>(file));
    dbs[0]->Write([&] { dbs[0]->ExecuteScript("CREATE TABLE saves (player INTEGER NOT NULL, step INTEGER NOT NULL)"); });
    backend::SqliteWriteGroup& group = dbs[0]->writeGroup();
    const size_t commitsBefore = group.commits();

    constexpr int kFailing = 2;
    std::vector<std::string> outcomes(kWriters);
    std::vector<std::thread> writers;
    std::unique_lock<std::mutex> held(group.writers());
    const auto write = [&](int player) {
        try {
            dbs[player]->WriteShared([&] {
                for (int step = 0; step < 2; ++step) {
                    dbs[player]->Execute("INSERT INTO saves (player, step) VALUES (?1, ?2)",
                                         {int64_t{player}, int64_t{step}});
                }
                if (player == kFailing) throw std::runtime_error("refused");
            });
            outcomes[player] = "stored";
        } catch (const std::runtime_error& error) {
            outcomes[player] = error.what();
        }
    };
    // The first is taken alone and its transaction waits for the lock; the others queue behind it.
    writers.emplace_back(write, 0);
    while (group.writing() != 1) std::this_thread::yield();
    for (int player = 1; player < kWriters; ++player) writers.emplace_back(write, player);
    while (group.waiting() != kWriters - 1) std::this_thread::yield();
    held.unlock();
    for (std::thread& writer : writers) writer.join();

    EXPECT_EQ(outcomes, (std::vector<std::string>{"stored", "stored", "refused", "stored", "stored"}));
    EXPECT_EQ(Count(*dbs[1], "player = 2"), 0);
    EXPECT_EQ(Count(*dbs[1], "player <> 2"), 8);
    EXPECT_EQ(group.commits() - commitsBefore, 1u);
    EXPECT_EQ(group.writes(), static_cast<size_t>(kWriters));
}

// A database error of one shared write (a clash with a unique key) reaches that writer as it
// was thrown, and the connection keeps working for plain and shared writes alike.
TEST(SqliteWriteGroupTest, AClashInASharedWriteIsToldAsSuchAndTheFileStaysUsable) {
    testing_support::TempDir dir;
    SqliteDatabase db(dir.path() / "clash.sqlite");
    db.Write([&] { db.ExecuteScript("CREATE TABLE names (name TEXT PRIMARY KEY)"); });
    db.WriteShared([&] { db.Execute("INSERT INTO names (name) VALUES (?1)", {std::string("kim")}); });
    try {
        db.WriteShared([&] {
            db.Execute("INSERT INTO names (name) VALUES (?1)", {std::string("lee")});
            db.Execute("INSERT INTO names (name) VALUES (?1)", {std::string("kim")});
        });
        FAIL() << "the second kim was stored";
    } catch (const backend::DatabaseError& error) {
        EXPECT_TRUE(error.IsUniqueViolation());
    }
    db.Write([&] { db.Execute("INSERT INTO names (name) VALUES (?1)", {std::string("park")}); });
    db.WriteShared([&] { db.Execute("INSERT INTO names (name) VALUES (?1)", {std::string("choi")}); });
    const auto names = db.Read([&] { return db.Query("SELECT name FROM names ORDER BY name"); });
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names.Text(0, 0), "choi");
    EXPECT_EQ(names.Text(1, 0), "kim");
    EXPECT_EQ(names.Text(2, 0), "park");
}

}  // namespace
