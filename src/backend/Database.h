#pragma once
// The storage the service's stores reach their tables through: statements with bound
// parameters (numbered `?1`, `?2`, … in the SQL text, never a value spliced into it), their rows
// read into memory, and work run inside one transaction. Two storages implement it:
// `SqliteDatabase` (one file, the embedded default) and `PostgresDatabase` (a shared server that
// several service processes use at once). The SQL the stores write is the common dialect of
// both; only the schema knows the differences (`dialect()`), and a row lock that only PostgreSQL
// takes is added where `ReadsLatestCommits()` asks for one. A connection belongs to one thread.
// A transaction's work may run more than once (a storage retries it after losing a race with a
// concurrent transaction), so it must do nothing outside the database that cannot be repeated.

#include "backend/SqlRows.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace backend {

class Database {
public:
    enum class Dialect { Sqlite, Postgres };

    virtual ~Database() = default;

    virtual Dialect dialect() const = 0;
    // Runs one statement and answers its rows (none for a statement that returns none).
    virtual SqlRows Query(std::string_view sql, const std::vector<SqlValue>& parameters = {}) = 0;
    // Runs one statement and answers how many rows it inserted, changed or deleted.
    virtual int64_t Execute(std::string_view sql, const std::vector<SqlValue>& parameters = {}) = 0;
    // Runs statements without parameters, separated by semicolons (the schema).
    virtual void ExecuteScript(const std::string& sql) = 0;
    // Runs one statement whose count the caller does not need, inside a transaction: a storage
    // may hold it back and send it together with the transaction's next statement or its
    // commit, so its failure may surface there (and fails the transaction all the same).
    virtual void ExecuteDeferred(std::string_view sql, const std::vector<SqlValue>& parameters) {
        Execute(sql, parameters);
    }
    // Announces a query the running transaction is about to ask with exactly this SQL and these
    // parameters: a storage may send it together with the transaction's next round trip and
    // answer the query from there. Any write in between drops what was fetched, so the answer is
    // the one the query would get when asked (given the locks of `ReadsLatestCommits`). A storage
    // that gains nothing from it ignores it.
    virtual void Prefetch(std::string_view, const std::vector<SqlValue>&) {}
    // Whether the running transaction's statements each see every transaction committed before
    // the statement began, rather than one snapshot (PostgreSQL's shared writes). Work that reads
    // and then writes must then first lock the row that orders it against every other writer of
    // what it reads, as the token's check does with the account's row; the lock is then held to
    // the commit, so nothing read after it changes under the transaction.
    virtual bool ReadsLatestCommits() const { return false; }

    // Runs `work` inside one writing transaction; an exception rolls everything back.
    template <typename Work>
    auto Write(Work&& work) {
        return InTransaction(Access::Write, std::forward<Work>(work));
    }
    // Runs `work` inside one writing transaction that the storage may share with other
    // connections' shared writes of the same moment (one commit for all): `work` is still all
    // or nothing by itself, and this returns once the shared commit is durable. It may see the
    // writes of the others committed with it. A storage that shares nothing runs it as `Write`,
    // or with each statement seeing the latest commits (see `ReadsLatestCommits`).
    template <typename Work>
    auto WriteShared(Work&& work) {
        return InTransaction(Access::SharedWrite, std::forward<Work>(work));
    }
    // Runs `work` inside one read transaction, so several reads see the same state.
    template <typename Work>
    auto Read(Work&& work) {
        return InTransaction(Access::Read, std::forward<Work>(work));
    }

protected:
    enum class Access { Read, Write, SharedWrite };
    // Begins, runs `work`, commits; rolls back and rethrows when `work` or the commit throws.
    virtual void RunTransaction(Access access, const std::function<void()>& work) = 0;

private:
    template <typename Work>
    auto InTransaction(Access access, Work&& work) {
        using Result = decltype(work());
        if constexpr (std::is_void_v<Result>) {
            RunTransaction(access, [&] { work(); });
        } else {
            std::optional<Result> result;
            RunTransaction(access, [&] { result.emplace(work()); });
            return std::move(*result);
        }
    }
};

}  // namespace backend
