#include "backend/PostgresDatabase.h"

#include "backend/BlockingWait.h"
#include "backend/DatabaseError.h"

#include <libpq-fe.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <thread>

namespace backend {
namespace {

// The type numbers of PostgreSQL's built-in types that come back as something other than text.
constexpr Oid kBoolType = 16;
constexpr Oid kByteaType = 17;
constexpr Oid kInt8Type = 20;
constexpr Oid kInt2Type = 21;
constexpr Oid kInt4Type = 23;

constexpr int kTextFormat = 0;
constexpr int kBinaryFormat = 1;
constexpr int kBackoffStepMs = 2;  // milliseconds of wait per attempt already lost, before jitter
constexpr int kBackoffJitterMs = 5;  // at most this many more, so racing transactions spread out

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// `?N` placeholders become `$N`; the stores' SQL holds no question mark anywhere else.
std::string PostgresPlaceholders(std::string_view sql) {
    std::string text(sql);
    for (char& c : text) {
        if (c == '?') c = '$';
    }
    return text;
}

DatabaseError ErrorOf(const PGresult* result, const pg_conn* conn) {
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string code = state != nullptr ? state : "";
    const std::string message = result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    DatabaseError::Kind kind = DatabaseError::Kind::Other;
    if (code == "23505") kind = DatabaseError::Kind::UniqueViolation;
    // serialization_failure, deadlock_detected
    if (code == "40001" || code == "40P01") kind = DatabaseError::Kind::Conflict;
    return DatabaseError(kind, "PostgreSQL " + code + ": " + message);
}

void Check(const PGresult* result, const pg_conn* conn) {
    const ExecStatusType status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw ErrorOf(result, conn);
}

SqlValue Cell(const PGresult* result, int row, int column) {
    if (PQgetisnull(result, row, column)) return std::monostate{};
    const char* text = PQgetvalue(result, row, column);
    switch (PQftype(result, column)) {
        case kBoolType: return int64_t{text[0] == 't' ? 1 : 0};
        case kInt2Type:
        case kInt4Type:
        case kInt8Type: return int64_t{std::strtoll(text, nullptr, 10)};
        case kByteaType: {
            size_t size = 0;
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
            if (bytes == nullptr) throw DatabaseError(DatabaseError::Kind::Other, "PostgreSQL: bytes unreadable");
            SqlBlob blob(bytes, bytes + size);
            PQfreemem(bytes);
            return blob;
        }
        default: return std::string(text, static_cast<size_t>(PQgetlength(result, row, column)));
    }
}

SqlRows RowsOf(const PGresult* result) {
    const int columns = PQnfields(result);
    SqlRows rows(columns);
    const int count = PQntuples(result);
    for (int row = 0; row < count; ++row) {
        std::vector<SqlValue> cells;
        cells.reserve(static_cast<size_t>(columns));
        for (int column = 0; column < columns; ++column) cells.push_back(Cell(result, row, column));
        rows.Append(std::move(cells));
    }
    return rows;
}

void IgnoreNotice(void*, const char*) {}

// Runs one libpq call that sends a command and waits for its result. The thread does nothing
// but wait meanwhile, so its pool may let another thread take the next request.
template <typename Call>
Result AwaitServer(Call&& call) {
    const BlockingWait waiting;
    return Result(call());
}

// The parameters of one statement as libpq takes them: integers as text, texts and bytes in
// binary with their lengths, so a text is never cut at a zero byte. Points into `parameters`.
struct Bound {
    explicit Bound(const std::vector<SqlValue>& parameters)
        : numbers(parameters.size()),
          values(parameters.size(), nullptr),
          lengths(parameters.size(), 0),
          formats(parameters.size(), kTextFormat) {
        for (size_t i = 0; i < parameters.size(); ++i) {
            if (const auto* number = std::get_if<int64_t>(&parameters[i])) {
                numbers[i] = std::to_string(*number);
                values[i] = numbers[i].c_str();
            } else if (const auto* text = std::get_if<std::string>(&parameters[i])) {
                values[i] = text->data();
                lengths[i] = static_cast<int>(text->size());
                formats[i] = kBinaryFormat;
            } else if (const auto* bytes = std::get_if<SqlBlob>(&parameters[i])) {
                values[i] = reinterpret_cast<const char*>(bytes->data());
                lengths[i] = static_cast<int>(bytes->size());
                formats[i] = kBinaryFormat;
            }
        }
    }
    std::vector<std::string> numbers;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
};

}  // namespace

void PostgresDatabase::Serve(BackendOptions& options, std::string url) {
    options.postgresUrl = std::move(url);
    options.http.waitingWorkers = kWaitingWorkers;
    options.openPostgres = [](const std::string& server) { return std::make_unique<PostgresDatabase>(server); };
}

PostgresDatabase::PostgresDatabase(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
    if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
        const std::string message = conn_ != nullptr ? PQerrorMessage(conn_) : "out of memory";
        PQfinish(conn_);
        throw DatabaseError(DatabaseError::Kind::Other, "cannot connect to PostgreSQL: " + message);
    }
    // "already exists, skipping" and the like are not the operator's concern.
    PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
}

PostgresDatabase::~PostgresDatabase() { PQfinish(conn_); }

void PostgresDatabase::Reconnect() {
    if (PQstatus(conn_) == CONNECTION_OK) return;
    prepared_.clear();
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) {
        throw DatabaseError(DatabaseError::Kind::Other,
                            std::string("cannot reconnect to PostgreSQL: ") + PQerrorMessage(conn_));
    }
}

std::pair<std::string, bool> PostgresDatabase::StatementName(std::string_view sql) {
    const std::string key(sql);
    const auto found = prepared_.find(key);
    if (found != prepared_.end()) return {found->second, false};
    std::string name = std::to_string(nextStatement_++);
    name.insert(name.begin(), 's');
    prepared_.emplace(key, name);
    return {name, true};
}

PGresult* PostgresDatabase::Run(std::string_view sql, const std::vector<SqlValue>& parameters) {
    if (begin_ || !deferred_.empty() || !prefetching_.empty()) {
        const Statement last{std::string(sql), parameters};
        return RunPipelined(&last, nullptr);
    }
    const auto [name, fresh] = StatementName(sql);
    if (fresh) {
        ++roundTrips_;
        const Result prepared = AwaitServer([&] {
            return PQprepare(conn_, name.c_str(), PostgresPlaceholders(sql).c_str(),
                             static_cast<int>(parameters.size()), nullptr);
        });
        try {
            Check(prepared.get(), conn_);
        } catch (...) {
            prepared_.erase(std::string(sql));
            throw;
        }
    }
    const Bound bound(parameters);
    ++roundTrips_;
    PGresult* result = AwaitServer([&] {
        return PQexecPrepared(conn_, name.c_str(), static_cast<int>(parameters.size()), bound.values.data(),
                              bound.lengths.data(), bound.formats.data(), kTextFormat);
    }).release();
    try {
        Check(result, conn_);
    } catch (...) {
        PQclear(result);
        throw;
    }
    return result;
}

PGresult* PostgresDatabase::RunPipelined(const Statement* last, const char* control) {
    // What each command sent answers: one result, kept when it is the statement or command
    // asked for, or a prefetched query's rows, or nothing anyone reads.
    struct Command {
        bool kept = false;
        const Statement* prefetched = nullptr;
    };
    std::vector<Command> commands;
    std::vector<std::pair<const Statement*, bool>> statements;  // and whether its result is kept
    for (const Statement& statement : deferred_) statements.emplace_back(&statement, false);
    if (last != nullptr) statements.emplace_back(last, true);
    const size_t firstPrefetched = statements.size();
    for (const Statement& statement : prefetching_) statements.emplace_back(&statement, false);

    if (PQenterPipelineMode(conn_) != 1) throw ErrorOf(nullptr, conn_);
    bool sent = true;
    std::vector<std::string> preparedHere;
    if (begin_) {
        sent = PQsendQueryParams(conn_, begin_->c_str(), 0, nullptr, nullptr, nullptr, nullptr, kTextFormat) == 1;
        commands.emplace_back();
    }
    for (size_t i = 0; sent && i < statements.size(); ++i) {
        const Statement& statement = *statements[i].first;
        const auto [name, fresh] = StatementName(statement.sql);
        if (fresh) {
            preparedHere.push_back(statement.sql);
            sent = PQsendPrepare(conn_, name.c_str(), PostgresPlaceholders(statement.sql).c_str(),
                                 static_cast<int>(statement.parameters.size()), nullptr) == 1;
            commands.emplace_back();
            if (!sent) break;
        }
        const Bound bound(statement.parameters);
        sent = PQsendQueryPrepared(conn_, name.c_str(), static_cast<int>(statement.parameters.size()),
                                   bound.values.data(), bound.lengths.data(), bound.formats.data(), kTextFormat) == 1;
        commands.push_back({statements[i].second, i >= firstPrefetched ? &statement : nullptr});
    }
    if (sent && control != nullptr) {
        sent = PQsendQueryParams(conn_, control, 0, nullptr, nullptr, nullptr, nullptr, kTextFormat) == 1;
        commands.push_back({true, nullptr});
    }
    if (sent) sent = PQpipelineSync(conn_) == 1;
    ++roundTrips_;

    std::optional<DatabaseError> failure;
    if (!sent) failure = ErrorOf(nullptr, conn_);
    Result kept;
    std::vector<Fetched> fetched;
    // From here on the thread only waits for the server's answers.
    const BlockingWait waiting;
    for (size_t command = 0; sent && command < commands.size(); ++command) {
        Result result(PQgetResult(conn_));
        if (!result) {
            failure = ErrorOf(nullptr, conn_);
            break;
        }
        const ExecStatusType status = PQresultStatus(result.get());
        if (!failure && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) failure = ErrorOf(result.get(), conn_);
        if (!failure && commands[command].prefetched != nullptr) {
            fetched.push_back({*commands[command].prefetched, RowsOf(result.get())});
        }
        if (commands[command].kept) kept = std::move(result);
        // Every command's results end with a null one.
        while (PGresult* more = PQgetResult(conn_)) PQclear(more);
    }
    if (sent) {
        // The sync's own result closes the pipeline.
        while (PGresult* result = PQgetResult(conn_)) {
            const bool synced = PQresultStatus(result) == PGRES_PIPELINE_SYNC;
            PQclear(result);
            if (synced) break;
        }
    }
    PQexitPipelineMode(conn_);
    begin_.reset();
    deferred_.clear();
    prefetching_.clear();
    if (failure) {
        // A statement prepared in a pipeline that failed may not exist on the server.
        for (const std::string& sql : preparedHere) prepared_.erase(sql);
        throw *failure;
    }
    fetched_ = std::move(fetched);
    return kept.release();
}

void PostgresDatabase::DropPrefetched() {
    prefetching_.clear();
    fetched_.clear();
}

SqlRows PostgresDatabase::Query(std::string_view sql, const std::vector<SqlValue>& parameters) {
    for (auto found = fetched_.begin(); found != fetched_.end(); ++found) {
        if (found->statement.sql == sql && found->statement.parameters == parameters) {
            SqlRows rows = std::move(found->rows);
            fetched_.erase(found);
            return rows;
        }
    }
    // A query may write (RETURNING), so what was fetched before it is not kept past it; the
    // queries prefetched now go out after it and see what it wrote. Asked now, it is no longer
    // one of them.
    fetched_.clear();
    std::erase_if(prefetching_, [&](const Statement& statement) {
        return statement.sql == sql && statement.parameters == parameters;
    });
    const Result result(Run(sql, parameters));
    return RowsOf(result.get());
}

int64_t PostgresDatabase::Execute(std::string_view sql, const std::vector<SqlValue>& parameters) {
    DropPrefetched();
    const Result result(Run(sql, parameters));
    return std::strtoll(PQcmdTuples(result.get()), nullptr, 10);
}

void PostgresDatabase::ExecuteDeferred(std::string_view sql, const std::vector<SqlValue>& parameters) {
    if (!begin_ && PQtransactionStatus(conn_) == PQTRANS_IDLE) {
        // Outside a transaction there is nothing to send it with.
        Execute(sql, parameters);
        return;
    }
    DropPrefetched();
    deferred_.push_back({std::string(sql), parameters});
}

void PostgresDatabase::Prefetch(std::string_view sql, const std::vector<SqlValue>& parameters) {
    // Outside a transaction there is no next round trip to ride along with.
    if (!access_) return;
    prefetching_.push_back({std::string(sql), parameters});
}

void PostgresDatabase::ExecuteScript(const std::string& sql) {
    DropPrefetched();
    if (begin_ || !deferred_.empty()) PQclear(RunPipelined(nullptr, nullptr));
    ++roundTrips_;
    const Result result = AwaitServer([&] { return PQexec(conn_, sql.c_str()); });
    Check(result.get(), conn_);
}

void PostgresDatabase::Commit() {
    // Queries announced but never asked are not worth a round trip.
    DropPrefetched();
    if (begin_ && deferred_.empty()) {
        // The work sent nothing: there is no transaction on the server to end.
        begin_.reset();
        return;
    }
    if (begin_ || !deferred_.empty()) {
        PQclear(RunPipelined(nullptr, "COMMIT"));
        return;
    }
    ExecuteScript("COMMIT");
}

void PostgresDatabase::Abandon() {
    begin_.reset();
    deferred_.clear();
    DropPrefetched();
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) {
        ++roundTrips_;
        AwaitServer([&] { return PQexec(conn_, "ROLLBACK"); });
    }
}

void PostgresDatabase::RunTransaction(Access access, const std::function<void()>& work) {
    thread_local std::minstd_rand jitter(std::random_device{}());
    // Whatever way the transaction ends, the connection is outside one afterwards.
    struct Running {
        std::optional<Access>& access;
        ~Running() { access.reset(); }
    } running{access_};
    for (int attempt = 1;; ++attempt) {
        Reconnect();
        switch (access) {
            case Access::Read: begin_ = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"; break;
            case Access::Write: begin_ = "BEGIN ISOLATION LEVEL REPEATABLE READ"; break;
            case Access::SharedWrite: begin_ = "BEGIN ISOLATION LEVEL READ COMMITTED"; break;
        }
        access_ = access;
        deferred_.clear();
        try {
            work();
            Commit();
            return;
        } catch (const DatabaseError& error) {
            Abandon();
            if (!error.IsConflict() || attempt >= kMaxAttempts) throw;
        } catch (...) {
            Abandon();
            throw;
        }
        ++retries_;
        const int waitMs = kBackoffStepMs * attempt + static_cast<int>(jitter() % (kBackoffJitterMs + 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    }
}

}  // namespace backend
