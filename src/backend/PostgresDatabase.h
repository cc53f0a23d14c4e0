#pragma once
// The service's storage on a PostgreSQL 15 server, through one libpq connection: the shared
// storage of a service that runs as several processes. Statements are prepared once per
// connection, with the stores' `?N` placeholders written as PostgreSQL's `$N` and every value
// bound, texts and bytes with their lengths. Plain writes and reads run REPEATABLE READ (reads
// READ ONLY): they see one snapshot, and a write to a row that another transaction changed
// after that snapshot fails, so two instances that read and then write the same row cannot both
// commit on a stale read. (SERIALIZABLE also refused saves of different players whose index
// pages met, often enough under 200 players to run out of retries.) Shared writes (the saves)
// run READ COMMITTED instead: each statement sees the latest commits, the work locks the
// account's row before it reads (`ReadsLatestCommits`), and a count row that many players' saves
// add to is waited for rather than lost as a race and run again. A transaction that loses a
// race (serialization failure or deadlock) is rolled back and run again a bounded number of
// times; a connection that the server dropped is opened again at the next transaction. Round
// trips are few: a transaction's BEGIN travels with its first statement, deferred statements
// (writes whose counts nobody reads) travel with the next statement or the COMMIT, and
// prefetched queries travel with the next statement after it, all in one libpq pipeline.
// A connection belongs to one thread.

#include "backend/BackendOptions.h"
#include "backend/Database.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

namespace backend {

class PostgresDatabase : public Database {
public:
    static constexpr int kMaxAttempts = 8;  // runs of a transaction that keeps losing races
    // Threads of an instance beyond its workers that may each wait for the server's answer
    // while another takes the next request. Every thread holds a connection, so an instance
    // opens up to workers + this + 1 (its start): 8 + 8 + 1 = 17, and five instances fit the
    // server's default of 100 connections with its reserve. (Three instances under 200 players
    // saved most with 8: more waiting threads only crowded the cores that the service and the
    // server share.)
    static constexpr size_t kWaitingWorkers = 8;

    // `url` is a libpq connection string or URI (postgresql://…). Throws DatabaseError when the
    // server cannot be reached.
    explicit PostgresDatabase(const std::string& url);
    // Points a service's options at the server `url` names, with the waiting threads of its
    // HTTP server held to `kWaitingWorkers`.
    static void Serve(BackendOptions& options, std::string url);
    ~PostgresDatabase() override;
    PostgresDatabase(const PostgresDatabase&) = delete;
    PostgresDatabase& operator=(const PostgresDatabase&) = delete;

    Dialect dialect() const override { return Dialect::Postgres; }
    SqlRows Query(std::string_view sql, const std::vector<SqlValue>& parameters = {}) override;
    int64_t Execute(std::string_view sql, const std::vector<SqlValue>& parameters = {}) override;
    void ExecuteScript(const std::string& sql) override;
    void ExecuteDeferred(std::string_view sql, const std::vector<SqlValue>& parameters) override;
    void Prefetch(std::string_view sql, const std::vector<SqlValue>& parameters) override;
    bool ReadsLatestCommits() const override { return access_ == Access::SharedWrite; }

    // Transactions run again after losing a race, since this connection opened.
    int64_t retries() const { return retries_; }
    // Times this connection sent the server something and waited for its answer.
    int64_t roundTrips() const { return roundTrips_; }

protected:
    void RunTransaction(Access access, const std::function<void()>& work) override;

private:
    struct Statement {
        std::string sql;
        std::vector<SqlValue> parameters;
    };
    struct Fetched {
        Statement statement;
        SqlRows rows;
    };

    // Runs the prepared form of `sql`, after whatever is held back; the caller owns the result.
    pg_result* Run(std::string_view sql, const std::vector<SqlValue>& parameters);
    // Sends the held-back BEGIN and deferred statements, then `last` (a statement, or with
    // `control` a command without parameters such as COMMIT), then the prefetched queries, in
    // one pipeline; answers the result of `last` or `control`, keeps the prefetched queries'
    // rows, or throws the first failure.
    pg_result* RunPipelined(const Statement* last, const char* control);
    // Forgets the prefetched queries, sent or not: a write may have changed their answers.
    void DropPrefetched();
    // The name of the prepared form of `sql`, and whether it must be prepared first.
    std::pair<std::string, bool> StatementName(std::string_view sql);
    // Ends the transaction: its COMMIT goes out with whatever is still held back.
    void Commit();
    // Drops what is held back and rolls back whatever the server has begun.
    void Abandon();
    // Opens the connection again when the server dropped it; prepared statements are gone then.
    void Reconnect();

    pg_conn* conn_ = nullptr;
    std::unordered_map<std::string, std::string> prepared_;  // SQL text to statement name
    int64_t nextStatement_ = 0;                              // numbers the statement names
    std::optional<std::string> begin_;                       // the BEGIN not sent yet
    std::vector<Statement> deferred_;                        // held back until the next round trip
    std::vector<Statement> prefetching_;                     // announced, sent with the next statement
    std::vector<Fetched> fetched_;                           // their rows, until asked for or dropped
    std::optional<Access> access_;                           // of the transaction running, if one is
    int64_t retries_ = 0;
    int64_t roundTrips_ = 0;
};

}  // namespace backend
