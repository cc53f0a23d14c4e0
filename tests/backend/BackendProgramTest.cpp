/*
 * Runs the built backend program as a child process and judges it from outside, by its HTTP
 * answers, exit status, printed output and log. Where a server has to stay up, a test takes a free
 * loopback port, spawns the program, waits for the port to answer and later ends it with SIGTERM.
 * Commands expected to finish by themselves go through RunProgram, whose status tells the outcomes
 * apart: 0 for success, 1 for a failure met while running, 2 for refused arguments.
 */
#include "backend/SqliteDatabase.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <csignal>
#include <string>
#include <thread>

#include <sys/wait.h>

namespace {

using nlohmann::json;

using testing_support::FreeLoopbackPort;
using testing_support::RunProgram;
using testing_support::Spawn;
using testing_support::WaitForExit;

// The sleeps alone allow 500 x 20 ms = 10 s for the start; attempts that run into the connect
// timeout lengthen that.
constexpr int kPollAttempts = 500;                         // polls while starting
constexpr std::chrono::milliseconds kPollInterval{20};     // between two polls
constexpr time_t kClientTimeoutMicroseconds = 200000;      // connect, each attempt

TEST(BackendProgramTest, ServesOnTheGivenPortAndStopsCleanlyOnSigterm) {
    testing_support::TempDir dir;
    const int port = FreeLoopbackPort();
    ASSERT_GT(port, 0);
    const std::string logFile = (dir.path() / "backend.log").string();
    const pid_t child = Spawn({OUTPOST_BACKEND_BINARY, "--listen", "127.0.0.1:" + std::to_string(port), "--data-dir",
                               (dir.path() / "data").string()},
                              logFile);
    ASSERT_GT(child, 0);

    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(0, kClientTimeoutMicroseconds);
    bool ready = false;
    for (int attempt = 0; attempt < kPollAttempts && !ready; ++attempt) {
        const auto answer = client.Post("/v1/Start", "", "application/json");
        // While nothing listens yet the result is empty, so it is tested before the status is read
        // through it.
        ready = answer && answer->status == 200;
        if (!ready) std::this_thread::sleep_for(kPollInterval);
    }
    ASSERT_TRUE(ready) << "the server never answered on port " << port;

    const std::string password = "a-secret-password";
    const auto signUp = client.Post("/v1/SignUpWithPassword", json{{"id", "tester"}, {"password", password}}.dump(),
                                    "application/json");
    // Fatal, because the next lines read through the result, which is empty when the request
    // itself failed.
    ASSERT_TRUE(signUp);
    ASSERT_EQ(signUp->status, 200) << signUp->body;
    const std::string token = json::parse(signUp->body)["token"];
    const auto account = client.Post("/v1/ReadAccount", {{"Authorization", "Bearer " + token}}, "", "application/json");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->status, 200) << account->body;
    // The default boards file gives the game its five boards.
    const auto page = client.Post("/v1/ReadRankingPage", {{"Authorization", "Bearer " + token}},
                                  R"({"board": "5d0c7a3e-4b1f-4e8a-9f21-6a7c1e000005", "limit": 10, "offset": 0})",
                                  "application/json");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200) << page->body;

    ASSERT_EQ(kill(child, SIGTERM), 0);
    const int status = WaitForExit(child);
    // Comes before the wait macros, which mean something only for a status that was really
    // collected.
    ASSERT_NE(status, -1) << "the server did not stop on SIGTERM";
    // A process killed by the signal itself would fail here; the server has to catch SIGTERM and
    // exit with 0.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Read only after the child has ended, so the log is complete and the two searches for secrets
    // cover the shutdown too.
    const std::string log = testing_support::ReadFile(logFile);
    EXPECT_NE(log.find("POST /v1/ReadAccount 200"), std::string::npos) << log;
    EXPECT_EQ(log.find(password), std::string::npos);
    EXPECT_EQ(log.find(token), std::string::npos);
}

TEST(BackendProgramTest, ASecondServerOnAPortAlreadyServedRefusesToStart) {
    testing_support::TempDir dir;
    const int port = FreeLoopbackPort();
    ASSERT_GT(port, 0);
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    // The two servers get separate data folders, so the port is the only thing they compete for.
    const pid_t first = Spawn({OUTPOST_BACKEND_BINARY, "--listen", listen, "--data-dir", (dir.path() / "one").string()},
                              (dir.path() / "one.log").string());
    ASSERT_GT(first, 0);
    // Without this wait the second server could bind the port first, and the wrong one would be
    // refused.
    ASSERT_TRUE(testing_support::WaitForPort(port));

    const std::string secondLog = (dir.path() / "two.log").string();
    const pid_t second =
        Spawn({OUTPOST_BACKEND_BINARY, "--listen", listen, "--data-dir", (dir.path() / "two").string()}, secondLog);
    ASSERT_GT(second, 0);
    const int status = WaitForExit(second);
    // The first server is stopped before the fatal check on the second, since a failed ASSERT
    // leaves the test at once and would keep it running.
    kill(first, SIGTERM);
    EXPECT_NE(WaitForExit(first), -1);
    ASSERT_NE(status, -1) << "the second server kept running";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    const std::string log = testing_support::ReadFile(secondLog);
    EXPECT_NE(log.find("cannot listen on " + listen), std::string::npos) << log;
    EXPECT_NE(log.find("already"), std::string::npos) << log;
}

TEST(BackendProgramTest, ADatabaseOfAnotherProgramIsRefusedWithItsName) {
    testing_support::TempDir dir;
    const auto data = dir.path() / "data";
    // SQLite creates a missing file but not a missing folder.
    std::filesystem::create_directories(data);
    const std::string file = (data / "backend.sqlite").string();
    // The temporary connection closes at the end of this statement, before the program opens the
    // same file.
    backend::SqliteDatabase(file).ExecuteScript("CREATE TABLE notes (body TEXT)");

    const testing_support::ProgramOutput run = RunProgram(OUTPOST_BACKEND_BINARY, "accounts --data-dir " + data.string());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(file + " is not an outpost-backend database"), std::string::npos) << run.err;
}

TEST(BackendProgramTest, TheDatabaseIsAFolderOrAPostgresqlUrlAndNamedOnce) {
    testing_support::TempDir dir;
    const std::string folder = (dir.path() / "data").string();
    const testing_support::ProgramOutput sqlite = RunProgram(OUTPOST_BACKEND_BINARY, "accounts --database sqlite:" + folder);
    EXPECT_EQ(sqlite.status, 0) << sqlite.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "backend.sqlite"));

    // The strings are wrapped because a braced list in a range-for needs elements of one type. The
    // cases are an unknown scheme, an empty folder, a database named twice, an option that does
    // not go with accounts, and a zero count.
    for (const std::string& arguments : {
             std::string("accounts --database mysql://somewhere"),
             std::string("accounts --database sqlite:"),
             "accounts --database sqlite:" + folder + " --data-dir " + folder,
             std::string("accounts --address-attempts 5"),
             std::string("--account-attempts 0"),
         }) {
        const testing_support::ProgramOutput run = RunProgram(OUTPOST_BACKEND_BINARY, arguments);
        EXPECT_EQ(run.status, 2) << arguments << ": " << run.err;
    }
    // libpq takes a host starting with a slash as a socket directory; no server listens in this
    // folder, so connecting fails without any network. The backslash keeps a shell from reading
    // the ampersand as its background operator.
    const testing_support::ProgramOutput unreachable =
        RunProgram(OUTPOST_BACKEND_BINARY, "accounts --database postgresql:///none?host=" + folder + "\\&port=1");
    EXPECT_EQ(unreachable.status, 1);
    EXPECT_NE(unreachable.err.find("cannot connect to PostgreSQL"), std::string::npos) << unreachable.err;
}

TEST(BackendProgramTest, HelpPrintsTheUsageAndHalfATlsPairIsAUsageError) {
    for (const char* help : {"--help", "-h"}) {
        const testing_support::ProgramOutput run = RunProgram(OUTPOST_BACKEND_BINARY, help);
        EXPECT_EQ(run.status, 0) << help << ": " << run.err;
        // With start position 0, rfind can match only at the very beginning, so nothing may be
        // printed before the usage.
        EXPECT_EQ(run.out.rfind("usage: outpost-backend", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("--tls-cert FILE"), std::string::npos) << run.out;
    }
    const testing_support::ProgramOutput half = RunProgram(OUTPOST_BACKEND_BINARY, "--tls-cert server.pem");
    EXPECT_EQ(half.status, 2);
    EXPECT_NE(half.err.find("--tls-cert and --tls-key go together"), std::string::npos) << half.err;

    testing_support::TempDir dir;
    // Both options are present, so the pairing check passes and the failure comes from loading the
    // files: status 1 instead of 2.
    const testing_support::ProgramOutput missing = RunProgram(
        OUTPOST_BACKEND_BINARY, "--listen 127.0.0.1:" + std::to_string(FreeLoopbackPort()) + " --data-dir " +
                                    dir.path().string() + " --tls-cert " + (dir.path() / "none.pem").string() +
                                    " --tls-key " + (dir.path() / "none.key").string());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.pem: not a usable certificate chain"), std::string::npos) << missing.err;
}

}  // namespace
