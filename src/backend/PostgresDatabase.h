#pragma once
// The service's storage on a PostgreSQL 15 server, through one libpq connection: the shared
// storage of a service that runs as several processes. Statements are prepared once per
// connection, with the stores' `?N` placeholders written as PostgreSQL's `$N` and every value
// bound, texts and bytes with their lengths. Every transaction runs REPEATABLE READ (reads
// READ ONLY): it sees one snapshot, and a write to a row that another transaction changed after
// that snapshot fails, so two instances that read and then write the same row cannot both
// commit on a stale read. (SERIALIZABLE also refused saves of different players whose index
// pages met, often enough under 200 players to run out of retries.) A transaction that loses
// such a race (serialization failure or deadlock) is rolled back and run again a bounded number
// of times;
// a connection that the server dropped is opened again at the next transaction. Round trips are
// few: a transaction's BEGIN travels with its first statement, and deferred statements (writes
// whose counts nobody reads) travel with the next statement or the COMMIT, in one libpq pipeline.
// A connection belongs to one thread.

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

    // `url` is a libpq connection string or URI (postgresql://…). Throws DatabaseError when the
    // server cannot be reached.
    explicit PostgresDatabase(const std::string& url);
    ~PostgresDatabase() override;
    PostgresDatabase(const PostgresDatabase&) = delete;
    PostgresDatabase& operator=(const PostgresDatabase&) = delete;

    Dialect dialect() const override { return Dialect::Postgres; }
    SqlRows Query(std::string_view sql, const std::vector<SqlValue>& parameters = {}) override;
    int64_t Execute(std::string_view sql, const std::vector<SqlValue>& parameters = {}) override;
    void ExecuteScript(const std::string& sql) override;
    void ExecuteDeferred(std::string_view sql, const std::vector<SqlValue>& parameters) override;

    // Transactions run again after losing a race, since this connection opened.
    int64_t retries() const { return retries_; }

protected:
    void RunTransaction(Access access, const std::function<void()>& work) override;

private:
    struct Statement {
        std::string sql;
        std::vector<SqlValue> parameters;
    };

    // Runs the prepared form of `sql`, after whatever is held back; the caller owns the result.
    pg_result* Run(std::string_view sql, const std::vector<SqlValue>& parameters);
    // Sends the held-back BEGIN and deferred statements, then `last` (a statement, or with
    // `control` a command without parameters such as COMMIT), in one pipeline; answers the
    // result of the last one, or throws the first failure.
    pg_result* RunPipelined(const Statement* last, const char* control);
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
    int64_t retries_ = 0;
};

}  // namespace backend
