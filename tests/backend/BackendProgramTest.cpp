#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using nlohmann::json;

constexpr int kPollAttempts = 500;                         // polls while starting or stopping
constexpr std::chrono::milliseconds kPollInterval{20};     // between two polls
constexpr time_t kClientTimeoutMicroseconds = 200000;      // connect, each attempt

// A loopback port that was free a moment ago: the system picks it for a socket that is closed
// again at once.
int FreeLoopbackPort() {
    const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int port = -1;
    socklen_t length = sizeof(address);
    if (bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(socketFd);
    return port;
}

// Starts `arguments` with standard output and error in `logFile`; answers the child's id.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& logFile) {
    const pid_t child = fork();
    if (child != 0) return child;
    const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// Waits, bounded, for the child to end; answers its wait status, or -1 when it did not end.
int WaitForExit(pid_t child) {
    for (int attempt = 0; attempt < kPollAttempts; ++attempt) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) return status;
        std::this_thread::sleep_for(kPollInterval);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return -1;
}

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
        ready = answer && answer->status == 200;
        if (!ready) std::this_thread::sleep_for(kPollInterval);
    }
    ASSERT_TRUE(ready) << "the server never answered on port " << port;

    const std::string password = "a-secret-password";
    const auto signUp = client.Post("/v1/SignUpWithPassword", json{{"id", "tester"}, {"password", password}}.dump(),
                                    "application/json");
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
    ASSERT_NE(status, -1) << "the server did not stop on SIGTERM";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::ifstream logStream(logFile);
    const std::string log((std::istreambuf_iterator<char>(logStream)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("POST /v1/ReadAccount 200"), std::string::npos) << log;
    EXPECT_EQ(log.find(password), std::string::npos);
    EXPECT_EQ(log.find(token), std::string::npos);
}

}  // namespace
