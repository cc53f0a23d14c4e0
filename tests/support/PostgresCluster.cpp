/*
 * Gives tests a PostgreSQL server and runs SQL on it through libpq. The first request for the
 * shared cluster settles whether a URL from the environment or a script-started server is used,
 * and later requests reuse it. Schemas are created and dropped over one-shot connections. A server
 * started here is stopped when the shared object is destroyed.
 */
#include "support/PostgresCluster.h"

#include "support/ChildProcess.h"

#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

#include <unistd.h>

namespace testing_support {
namespace {

constexpr const char* kUrlVariable = "OUTPOST_TEST_POSTGRES";

bool UnderCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0' && std::string(ci) != "false";
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

std::string StartOwnCluster(std::string& folder) {
    std::string pattern = (std::filesystem::temp_directory_path() / "outpost-pg-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    folder = pattern;
    const ProgramOutput started = RunProgram(OUTPOST_POSTGRES_CLUSTER_SCRIPT, "start " + folder);
    if (started.status != 0) {
        // No PostgresCluster exists yet whose destructor would stop the server, so a half-started
        // one is stopped before the throw.
        RunProgram(OUTPOST_POSTGRES_CLUSTER_SCRIPT, "stop " + folder);
        throw std::runtime_error("could not start a PostgreSQL cluster: " + started.err);
    }
    return Trimmed(started.out);
}

}  // namespace

PostgresCluster& PostgresCluster::Shared() {
    static std::unique_ptr<PostgresCluster> shared;
    if (!shared) {
        const char* given = std::getenv(kUrlVariable);
        // A variable that is set but empty counts as unset. If a branch below throws, the pointer
        // stays null and the next call tries again.
        if (given != nullptr && *given != '\0') {
            shared.reset(new PostgresCluster(given, {}));
        } else if (UnderCi()) {
            throw std::runtime_error(std::string(kUrlVariable) +
                                     " is not set: under CI the PostgreSQL tests need the cluster of scripts/test");
        } else {
            std::string folder;
            const std::string url = StartOwnCluster(folder);
            shared.reset(new PostgresCluster(url, folder));
        }
    }
    return *shared;
}

PostgresCluster::PostgresCluster(std::string url, std::string ownFolder)
    : url_(std::move(url)), ownFolder_(std::move(ownFolder)) {}

PostgresCluster::~PostgresCluster() {
    if (!ownFolder_.empty()) RunProgram(OUTPOST_POSTGRES_CLUSTER_SCRIPT, "stop " + ownFolder_);
}

void PostgresCluster::Execute(const std::string& sql) {
    PGconn* conn = PQconnectdb(url_.c_str());
    std::string failure;
    if (PQstatus(conn) != CONNECTION_OK) {
        // Copied into a string because PQfinish frees libpq's message, and PQfinish is needed even
        // after a failed connection.
        failure = PQerrorMessage(conn);
    } else {
        // Without this libpq prints notices to stderr, such as those of a cascading drop.
        PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
        PGresult* result = PQexec(conn, sql.c_str());
        if (PQresultStatus(result) != PGRES_COMMAND_OK && PQresultStatus(result) != PGRES_TUPLES_OK) {
            failure = PQresultErrorMessage(result);
        }
        PQclear(result);
    }
    PQfinish(conn);
    if (!failure.empty()) throw std::runtime_error("PostgreSQL: " + failure);
}

std::string PostgresCluster::CreateSchema() {
    static std::atomic<int> counter{0};
    static std::mt19937_64 draws(std::random_device{}());
    // The process id separates parallel processes, the counter separates calls within one, and the
    // draw guards against leftovers of an earlier process with the same id: test_4711_0_58392.
    const std::string schema = "test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" +
                               std::to_string(draws() % 1000000);
    Execute("CREATE SCHEMA " + schema);
    return schema;
}

std::string PostgresCluster::UrlOf(const std::string& schema) const {
    // A URL ending in /postgres gains ?options=-csearch_path%3Dtest_1_0_5, while one that already
    // has a query is extended with &. %3D is the encoded equals sign inside the option's value.
    const char separator = url_.find('?') == std::string::npos ? '?' : '&';
    return url_ + separator + "options=-csearch_path%3D" + schema;
}

void PostgresCluster::DropSchema(const std::string& schema) { Execute("DROP SCHEMA IF EXISTS " + schema + " CASCADE"); }

}  // namespace testing_support
