// The cloud save as a player meets it through the program: one installation saves to a running
// outpost-backend, a fresh installation signed in to the same account loads it and plays on from
// the loaded values.

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <string>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "engine/Runtime.h"
#include "server/HttpGameServerClient.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

using testing_support::TempDir;

struct ProgramRun {
    int status = -1;
    nlohmann::json summary;
};

ProgramRun RunOutpost(const std::string& arguments) {
    const testing_support::ProgramOutput run = testing_support::RunProgram(OUTPOST_BINARY, arguments);
    // With exceptions turned off, output that is not JSON becomes a discarded value. Callers that
    // print a summary can test for it and fail with a message instead of ending in a throw.
    return {run.status, nlohmann::json::parse(run.out, nullptr, false)};
}

// outpost-backend on a free loopback port over its own folder, stopped with the test.
class BackendProcess {
public:
    // A constructor cannot use the ASSERT macros, as they return from the function. It therefore
    // just stores what it got, and the test asks Ready() afterwards.
    BackendProcess() {
        port_ = testing_support::FreeLoopbackPort();
        child_ = testing_support::Spawn({OUTPOST_BACKEND_BINARY, "--listen", "127.0.0.1:" + std::to_string(port_),
                                         "--data-dir", (dir_.path() / "data").string()},
                                        (dir_.path() / "backend.log").string());
    }
    ~BackendProcess() {
        ::kill(child_, SIGTERM);
        testing_support::WaitForExit(child_);
    }
    // The checks run from left to right, so the wait for the port is skipped when no port was
    // found or no process started. Tests call this before their first request, because a spawned
    // backend is not yet listening.
    bool Ready() const { return port_ > 0 && child_ > 0 && testing_support::WaitForPort(port_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    // Members are destroyed after the destructor's body, so this folder outlives the wait for the
    // backend that writes into it.
    TempDir dir_;
    int port_ = -1;
    pid_t child_ = -1;
};

TEST(CloudProgramTest, ASaveFromOneInstallationLoadsIntoAFreshOne) {
    BackendProcess backend;
    ASSERT_TRUE(backend.Ready());
    TempDir config;
    const std::string configFile = (config.path() / "player.json").string();
    // Both installations are given this one file, so they share an account while their data
    // folders differ. The temporary stream closes at the end of the statement, before the program
    // reads the file.
    std::ofstream(configFile) << R"({"account": {"id": "cloud-player", "password": "cloud-password-1"}})";
    // Starts with a space because it is appended straight after a folder path.
    const std::string common = " --headless --summary json --config " + configFile + " --server " + backend.url();

    TempDir first;
    const ProgramRun saved =
        RunOutpost("--autoplay --seconds 240 --seed 1 --cloud-save --data-dir " + first.path().string() + common);
    ASSERT_EQ(saved.status, 0);
    ASSERT_FALSE(saved.summary.is_discarded());
    EXPECT_EQ(saved.summary["cloudSave"], "데이터가 안전하게 저장되었습니다");
    // Guards the comparison below: had the first run earned nothing, a fresh installation could
    // match it without loading anything.
    ASSERT_GT(saved.summary["exp"].get<double>(), 0.0);

    // The fresh installation idles after the load, so it shows exactly the loaded values.
    TempDir second;
    // Runs without --autoplay, which would earn more and move the values away from the saved ones.
    const ProgramRun loaded = RunOutpost("--seconds 3 --cloud-load --data-dir " + second.path().string() + common);
    ASSERT_EQ(loaded.status, 0);
    ASSERT_FALSE(loaded.summary.is_discarded());
    EXPECT_NE(loaded.summary["cloudLoadTime"], "");
    EXPECT_EQ(loaded.summary["scene"], "MainScene");  // signed in again after the load
    for (const char* field : {"exp", "level", "bestStage", "statPoints", "currencies", "statistics"}) {
        EXPECT_EQ(loaded.summary[field], saved.summary[field]) << field;
    }
}

// One request of the game's HTTP client, answered by the next frame.
template <class Request>
ServiceResult Ask(engine::Runtime& runtime, QueuedGameServerClient& client, Request request) {
    // The callback holds a reference to this local, so the answer has to arrive before the
    // function returns. That is why the wait comes first and the frame that delivers the answer
    // second. If none arrives, the caller gets a default result.
    std::optional<ServiceResult> answer;
    request([&answer](const ServiceResult& result) { answer = result; });
    client.WaitForAnswers();
    runtime.Frame(1.0f / 60.0f);
    return answer.value_or(ServiceResult());
}

TEST(CloudProgramTest, TwoAccountsOnTheProgramEachKeepTheirOwnRow) {
    BackendProcess backend;
    ASSERT_TRUE(backend.Ready());
    engine::Runtime runtime;
    HttpGameServerClient first(runtime, backend.url());
    HttpGameServerClient second(runtime, backend.url());
    // Signs up, sets the nickname and inserts a row, in that order, as the later requests act for
    // the signed-in account. It uses EXPECT because ASSERT cannot be used in a lambda that returns
    // a value. A reply without inDate yields an empty string.
    const auto signUp = [&](HttpGameServerClient& client, const std::string& id, const std::string& nickname,
                            std::int32_t level) {
        EXPECT_TRUE(Ask(runtime, client, [&](auto done) { client.SignUpWithPassword(id, "password-" + id, done); })
                        .succeeded());
        EXPECT_TRUE(Ask(runtime, client, [&](auto done) { client.RegisterNickname(nickname, done); }).succeeded());
        const ServiceResult inserted = Ask(runtime, client, [&](auto done) {
            client.InsertOwnRow("character", RowValues{{"Level", level}}, done);
        });
        EXPECT_TRUE(inserted.succeeded()) << inserted.body();
        return inserted.json().value("inDate", std::string());
    };
    const std::string firstRow = signUp(first, "first-player", "첫째병사", 9);
    const std::string secondRow = signUp(second, "second-player", "둘째", 3);
    // Also catches two failed inserts, since two empty strings are equal.
    ASSERT_NE(firstRow, secondRow);
    // The experience runs against the level: the first player has level 9 with 500, the second
    // level 3 with 900. The order of the board below thus shows which of the two it ranks by.
    first.SetRankingColumn("character", "Exp", 500, firstRow);
    second.SetRankingColumn("character", "Exp", 900, secondRow);

    // Each reads only its own row, and cannot write the other's.
    const ServiceResult rows = Ask(runtime, second, [&](auto done) { second.ReadOwnRows("character", done); });
    ASSERT_TRUE(rows.succeeded());
    ASSERT_EQ(rows.json()["rows"].size(), 1u);
    // Values in a row are wrapped under a type key, "S" for a string and "N" for a number, and
    // numbers come as text. That is why the level below is compared with "9" and not 9.
    EXPECT_EQ(rows.json()["rows"][0]["inDate"]["S"], secondRow);
    // The second client sends the first one's real row id. The answer is 404, the same as for a
    // row that does not exist.
    const ServiceResult intrusion = Ask(runtime, second, [&](auto done) {
        second.UpdateOwnRow("character", firstRow, RowValues{{"Level", std::int32_t{99}}}, done);
    });
    EXPECT_EQ(intrusion.status(), "404");
    const ServiceResult own = Ask(runtime, first, [&](auto done) { first.ReadOwnRows("character", done); });
    // Still the 9 from sign-up, so the refused update did not store its 99.
    EXPECT_EQ(own.json()["rows"][0]["Level"]["N"], "9");

    // The level board ranks both, the higher experience first.
    const ServiceResult page = Ask(runtime, first, [&](auto done) {
        first.ReadRankingPage("5d0c7a3e-4b1f-4e8a-9f21-6a7c1e000001", 10, 0, done);
    });
    ASSERT_TRUE(page.succeeded()) << page.body();
    ASSERT_EQ(page.json()["rows"].size(), 2u);
    // The second player leads with 900 against 500, though its level is lower and it signed up
    // later.
    EXPECT_EQ(page.json()["rows"][0]["nickname"], "둘째");
    EXPECT_EQ(page.json()["rows"][1]["rank"]["N"], "2");
}

TEST(CloudProgramTest, TheEmbeddedServiceSignsInWithTheInstallationsOwnAccount) {
    TempDir data;
    // No --server is given, which selects the embedded service. The 90 frames are 1.5 seconds of
    // game time, enough to get past the login.
    const std::string arguments = "--headless --frames 90 --summary json --data-dir " + data.path().string();
    const ProgramRun run = RunOutpost(arguments);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.summary["scene"], "MainScene");

    const std::string accountFile = (data.path() / "account.json").string();
    struct stat info {};
    ASSERT_EQ(::stat(accountFile.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions. 0600 lets the owner read and
    // write and gives nobody else access to the stored account.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string account = testing_support::ReadFile(accountFile);

    // The next start signs in to the same account: no new one is made.
    EXPECT_EQ(RunOutpost(arguments).summary["scene"], "MainScene");
    // Compares the whole text, so even a rewrite with a new id or password would show.
    EXPECT_EQ(testing_support::ReadFile(accountFile), account);
}

TEST(CloudProgramTest, AServiceThatCannotBeReachedStopsAtTheLogin) {
    // The port is free and nothing is started on it, so the connection has no one to answer it.
    const int port = testing_support::FreeLoopbackPort();
    TempDir data;
    const ProgramRun run = RunOutpost("--headless --frames 60 --summary json --server http://127.0.0.1:" + std::to_string(port) +
                               " --data-dir " + data.path().string());
    // An unreachable service is not a failed run: the program plays its frames, stays at the login
    // and ends with 0. The ftp address below is different, a faulty option refused with status 2.
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.summary["scene"], "LoginScene");
    EXPECT_EQ(RunOutpost("--headless --frames 1 --server ftp://nowhere --data-dir " + data.path().string()).status, 2);
}

}  // namespace
