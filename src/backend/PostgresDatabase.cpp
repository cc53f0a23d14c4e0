#include "backend/PostgresDatabase.h"

#include "backend/DatabaseError.h"

#include <libpq-fe.h>

#include <chrono>
#include <cstdlib>
#include <memory>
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

void IgnoreNotice(void*, const char*) {}

}  // namespace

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

PGresult* PostgresDatabase::Run(std::string_view sql, const std::vector<SqlValue>& parameters) {
    const std::string key(sql);
    auto found = prepared_.find(key);
    if (found == prepared_.end()) {
        std::string name = std::to_string(prepared_.size());
        name.insert(name.begin(), 's');
        const Result prepared(PQprepare(conn_, name.c_str(), PostgresPlaceholders(sql).c_str(),
                                        static_cast<int>(parameters.size()), nullptr));
        Check(prepared.get(), conn_);
        found = prepared_.emplace(key, name).first;
    }

    std::vector<std::string> numbers(parameters.size());
    std::vector<const char*> values(parameters.size(), nullptr);
    std::vector<int> lengths(parameters.size(), 0);
    std::vector<int> formats(parameters.size(), kTextFormat);
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (const auto* number = std::get_if<int64_t>(&parameters[i])) {
            numbers[i] = std::to_string(*number);
            values[i] = numbers[i].c_str();
        } else if (const auto* text = std::get_if<std::string>(&parameters[i])) {
            // Binary with its length, so a text is never cut at a zero byte.
            values[i] = text->data();
            lengths[i] = static_cast<int>(text->size());
            formats[i] = kBinaryFormat;
        } else if (const auto* bytes = std::get_if<SqlBlob>(&parameters[i])) {
            values[i] = reinterpret_cast<const char*>(bytes->data());
            lengths[i] = static_cast<int>(bytes->size());
            formats[i] = kBinaryFormat;
        }
    }
    PGresult* result = PQexecPrepared(conn_, found->second.c_str(), static_cast<int>(parameters.size()),
                                      values.data(), lengths.data(), formats.data(), kTextFormat);
    try {
        Check(result, conn_);
    } catch (...) {
        PQclear(result);
        throw;
    }
    return result;
}

SqlRows PostgresDatabase::Query(std::string_view sql, const std::vector<SqlValue>& parameters) {
    const Result result(Run(sql, parameters));
    const int columns = PQnfields(result.get());
    SqlRows rows(columns);
    const int count = PQntuples(result.get());
    for (int row = 0; row < count; ++row) {
        std::vector<SqlValue> cells;
        cells.reserve(static_cast<size_t>(columns));
        for (int column = 0; column < columns; ++column) cells.push_back(Cell(result.get(), row, column));
        rows.Append(std::move(cells));
    }
    return rows;
}

int64_t PostgresDatabase::Execute(std::string_view sql, const std::vector<SqlValue>& parameters) {
    const Result result(Run(sql, parameters));
    return std::strtoll(PQcmdTuples(result.get()), nullptr, 10);
}

void PostgresDatabase::ExecuteScript(const std::string& sql) {
    const Result result(PQexec(conn_, sql.c_str()));
    Check(result.get(), conn_);
}

void PostgresDatabase::RunTransaction(Access access, const std::function<void()>& work) {
    thread_local std::minstd_rand jitter(std::random_device{}());
    for (int attempt = 1;; ++attempt) {
        Reconnect();
        ExecuteScript(access == Access::Write ? "BEGIN ISOLATION LEVEL REPEATABLE READ"
                                              : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        try {
            work();
            ExecuteScript("COMMIT");
            return;
        } catch (const DatabaseError& error) {
            PQclear(PQexec(conn_, "ROLLBACK"));
            if (!error.IsConflict() || attempt >= kMaxAttempts) throw;
        } catch (...) {
            PQclear(PQexec(conn_, "ROLLBACK"));
            throw;
        }
        ++retries_;
        const int waitMs = kBackoffStepMs * attempt + static_cast<int>(jitter() % (kBackoffJitterMs + 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    }
}

}  // namespace backend
