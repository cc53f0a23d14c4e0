#include "backend/DatabaseError.h"
#include "backend/PostgresDatabase.h"
#include "backend/WorkerPool.h"
#include "support/PostgresCluster.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace {

using backend::DatabaseError;
using backend::PostgresDatabase;
using backend::WorkerPool;

constexpr int64_t kHeldLock = 4242;  // an advisory lock the test holds while a task asks for it
constexpr auto kTurnPatience = std::chrono::seconds(10);  // how long a task may take to get a free turn

// A connection on a schema of its own with one table of unique names.
class PostgresDatabaseTest : public ::testing::Test {
protected:
    PostgresDatabaseTest()
        : schema_(testing_support::PostgresCluster::Shared().CreateSchema()),
          db_(testing_support::PostgresCluster::Shared().UrlOf(schema_)) {
        db_.ExecuteScript("CREATE TABLE names (name TEXT PRIMARY KEY, score BIGINT NOT NULL CHECK (score >= 0))");
    }
    ~PostgresDatabaseTest() override { testing_support::PostgresCluster::Shared().DropSchema(schema_); }

    int64_t Names() {
        return db_.Read([&] { return db_.Query("SELECT COUNT(*) FROM names").Int64(0, 0); });
    }

    std::string schema_;
    PostgresDatabase db_;
};

// Deferred writes travel with the transaction's next statement or its commit; when one of them
// fails, the whole transaction fails with it, and the connection serves the next one.
TEST_F(PostgresDatabaseTest, AFailingDeferredWriteFailsItsWholeTransaction) {
    struct Case {
        const char* what;
        bool failsAtCommit;  // nothing follows the failing write but the commit
    };
    for (const Case& c : {Case{"sent with the next statement", false}, Case{"sent with the commit", true}}) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(db_.Write([&] {
            db_.ExecuteDeferred("INSERT INTO names (name, score) VALUES (?1, ?2)", {std::string("kim"), int64_t{1}});
            db_.ExecuteDeferred("INSERT INTO names (name, score) VALUES (?1, ?2)", {std::string("lee"), int64_t{-1}});
            if (!c.failsAtCommit) db_.Query("SELECT COUNT(*) FROM names");
        }),
                     DatabaseError);
        EXPECT_EQ(Names(), 0);
    }
    db_.Write([&] {
        db_.ExecuteDeferred("INSERT INTO names (name, score) VALUES (?1, ?2)", {std::string("kim"), int64_t{1}});
        db_.ExecuteDeferred("UPDATE names SET score = score + 1 WHERE name = ?1", {std::string("kim")});
    });
    EXPECT_EQ(db_.Read([&] { return db_.Query("SELECT score FROM names WHERE name = 'kim'").Int64(0, 0); }), 2);
}

// A clash with a unique key sent in a pipeline is still told as a clash (a taken name answers
// 409, not 500).
TEST_F(PostgresDatabaseTest, AUniqueClashInAPipelineIsToldAsSuch) {
    db_.Write([&] { db_.Execute("INSERT INTO names (name, score) VALUES (?1, 0)", {std::string("kim")}); });
    try {
        db_.Write([&] {
            db_.ExecuteDeferred("UPDATE names SET score = 5 WHERE name = ?1", {std::string("kim")});
            db_.Execute("INSERT INTO names (name, score) VALUES (?1, 0)", {std::string("kim")});
        });
        FAIL() << "the second kim was stored";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.IsUniqueViolation()) << error.what();
    }
    EXPECT_EQ(db_.Read([&] { return db_.Query("SELECT score FROM names").Int64(0, 0); }), 0);
}

// A statement first prepared in a pipeline that failed before it ran is prepared again when it
// is next used, instead of naming a statement the server never made.
TEST_F(PostgresDatabaseTest, AStatementFirstSeenInAFailedPipelineRunsLater) {
    const std::string fresh = "SELECT COUNT(*) FROM names WHERE score > ?1";
    EXPECT_THROW(db_.Write([&] {
        db_.ExecuteDeferred("INSERT INTO names (name, score) VALUES (?1, ?2)", {std::string("lee"), int64_t{-1}});
        db_.Query(fresh, {int64_t{0}});
    }),
                 DatabaseError);
    EXPECT_EQ(db_.Read([&] { return db_.Query(fresh, {int64_t{-5}}).Int64(0, 0); }), 0);
}

// A prefetched query goes out with the transaction's next statement, in the same round trip,
// and is then answered without another; a query asked with other parameters is not.
TEST_F(PostgresDatabaseTest, APrefetchedQueryRidesWithTheNextStatement) {
    const std::string score = "SELECT score FROM names WHERE name = ?1";
    db_.Write([&] { db_.Execute("INSERT INTO names (name, score) VALUES (?1, 7)", {std::string("kim")}); });
    db_.Write([&] {
        const int64_t before = db_.roundTrips();
        db_.Prefetch(score, {std::string("kim")});
        EXPECT_EQ(db_.Query("SELECT COUNT(*) FROM names").Int64(0, 0), 1);
        EXPECT_EQ(db_.Query(score, {std::string("kim")}).Int64(0, 0), 7);
        EXPECT_EQ(db_.roundTrips() - before, 1);
        EXPECT_TRUE(db_.Query(score, {std::string("lee")}).empty());
        EXPECT_EQ(db_.roundTrips() - before, 2);
    });
}

// A write of the same transaction after a query was prefetched, before it is asked, drops what
// was fetched: the query answers what the write left, whether the write was held back, run at
// once or a query that writes, and whether the prefetch had gone out already or not.
TEST_F(PostgresDatabaseTest, AWriteAfterAPrefetchIsSeenByTheQuery) {
    const std::string score = "SELECT score FROM names WHERE name = ?1";
    const std::string raise = "UPDATE names SET score = score + 1 WHERE name = ?1";
    struct Case {
        const char* what;
        bool sentFirst;  // another statement took the prefetch out before the write
        std::function<void(PostgresDatabase&)> write;
    };
    const std::vector<Case> cases = {
        {"held back, prefetch sent", true, [&](PostgresDatabase& db) { db.ExecuteDeferred(raise, {std::string("kim")}); }},
        {"held back, prefetch not sent", false,
         [&](PostgresDatabase& db) { db.ExecuteDeferred(raise, {std::string("kim")}); }},
        {"run at once", true, [&](PostgresDatabase& db) { db.Execute(raise, {std::string("kim")}); }},
        {"a query that writes", true,
         [&](PostgresDatabase& db) { db.Query(raise + " RETURNING score", {std::string("kim")}); }},
    };
    db_.Write([&] { db_.Execute("INSERT INTO names (name, score) VALUES (?1, 0)", {std::string("kim")}); });
    int64_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++expected;
        db_.Write([&] {
            db_.Prefetch(score, {std::string("kim")});
            if (c.sentFirst) db_.Query("SELECT COUNT(*) FROM names");
            c.write(db_);
            EXPECT_EQ(db_.Query(score, {std::string("kim")}).Int64(0, 0), expected);
        });
    }
}

// A row that a rival changed after the transaction began (a count row many players' saves add
// to): a plain write loses the race and runs again from a fresh snapshot, a shared write (a
// save) reads the latest commits and adds to what the rival left without running again.
TEST_F(PostgresDatabaseTest, ASharedWriteAddsToARivalsCommitWhereAPlainWriteRunsAgain) {
    struct Case {
        const char* what;
        bool shared;
        int64_t retries;
    };
    const std::string raise = "UPDATE names SET score = score + 1 WHERE name = ?1";
    PostgresDatabase rival(testing_support::PostgresCluster::Shared().UrlOf(schema_));
    db_.Write([&] { db_.Execute("INSERT INTO names (name, score) VALUES (?1, 0)", {std::string("kim")}); });
    int64_t expected = 0;
    for (const Case& c : {Case{"plain write", false, 1}, Case{"shared write", true, 0}}) {
        SCOPED_TRACE(c.what);
        const int64_t retriesBefore = db_.retries();
        bool rivalDone = false;
        const auto work = [&] {
            EXPECT_EQ(db_.ReadsLatestCommits(), c.shared);
            db_.Query("SELECT COUNT(*) FROM names");  // the transaction's first statement
            if (!rivalDone) {
                rival.Write([&] { rival.Execute(raise, {std::string("kim")}); });
                rivalDone = true;
            }
            db_.Execute(raise, {std::string("kim")});
        };
        if (c.shared) db_.WriteShared(work);
        else db_.Write(work);
        expected += 2;
        EXPECT_EQ(db_.retries() - retriesBefore, c.retries);
        EXPECT_EQ(db_.Read([&] { return db_.Query("SELECT score FROM names").Int64(0, 0); }), expected);
        EXPECT_FALSE(db_.ReadsLatestCommits());
    }
}

// A pool thread waiting for the server's answer gives its turn away: with one running thread and
// one waiting place, the second task runs while the first is still held by a lock on the server.
TEST_F(PostgresDatabaseTest, AThreadWaitingForTheServerGivesItsTurnToTheNextTask) {
    const std::string url = testing_support::PostgresCluster::Shared().UrlOf(schema_);
    PostgresDatabase holder(url);
    holder.Query("SELECT pg_advisory_lock(?1)", {kHeldLock});
    WorkerPool pool(1, 1);
    std::promise<void> secondRan;
    std::atomic<bool> firstDone{false};
    pool.Enqueue([&] {
        PostgresDatabase db(url);
        db.Write([&] { db.Query("SELECT pg_advisory_xact_lock(?1)", {kHeldLock}); });
        firstDone = true;
    });
    pool.Enqueue([&] {
        PostgresDatabase db(url);
        db.Read([&] { db.Query("SELECT 1"); });
        secondRan.set_value();
    });
    const bool turnGiven = secondRan.get_future().wait_for(kTurnPatience) == std::future_status::ready;
    EXPECT_TRUE(turnGiven);
    EXPECT_FALSE(firstDone);
    EXPECT_EQ(pool.threads(), 2u);
    holder.Query("SELECT pg_advisory_unlock(?1)", {kHeldLock});
    pool.Shutdown();
    EXPECT_TRUE(firstDone);
}

}  // namespace
