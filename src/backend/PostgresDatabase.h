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
// a connection that the server dropped is opened again at the next transaction. A connection
// belongs to one thread.

#include "backend/Database.h"

#include <string>
#include <string_view>
#include <unordered_map>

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

    // Transactions run again after losing a race, since this connection opened.
    int64_t retries() const { return retries_; }

protected:
    void RunTransaction(Access access, const std::function<void()>& work) override;

private:
    // Runs the prepared form of `sql`; the caller owns the answered result.
    pg_result* Run(std::string_view sql, const std::vector<SqlValue>& parameters);
    // Opens the connection again when the server dropped it; prepared statements are gone then.
    void Reconnect();

    pg_conn* conn_ = nullptr;
    std::unordered_map<std::string, std::string> prepared_;  // SQL text to statement name
    int64_t retries_ = 0;
};

}  // namespace backend
