/*
 * Starts programs for tests and waits on them by polling. A server test typically takes a port
 * from FreeLoopbackPort, passes it to a child through Spawn, waits with WaitForPort, and finally
 * collects the child with WaitForExit. RunProgram instead goes through the shell and gathers a
 * finished program's output and status.
 */
#include "support/ChildProcess.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace testing_support {

namespace {

// 500 polls 20 ms apart bound a wait at about ten seconds, plus the time the calls themselves
// take.
constexpr int kPollAttempts = 500;                      // polls while a child starts or stops
constexpr std::chrono::milliseconds kPollInterval{20};  // between two polls

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Socket addresses hold the host and port in network byte order.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

}  // namespace

int FreeLoopbackPort() {
    const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 asks the system to choose; getsockname then reveals the choice.
    sockaddr_in address = Loopback(0);
    int port = -1;
    socklen_t length = sizeof(address);
    if (bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(socketFd);
    return port;
}

pid_t Spawn(const std::vector<std::string>& arguments, const std::string& logFile) {
    const pid_t child = fork();
    // The parent leaves here, also with -1 when fork fails; everything below runs in the child,
    // which never returns to the caller.
    if (child != 0) return child;
    const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    // execv needs a null-terminated array, and takes its first entry as a path without searching
    // PATH.
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stream buffers inherited
    // from the test process.
    _exit(127);
}

int WaitForExit(pid_t child) {
    for (int attempt = 0; attempt < kPollAttempts; ++attempt) {
        int status = 0;
        // WNOHANG makes waitpid answer 0 while the child runs. The status is raw and needs
        // WIFEXITED and WEXITSTATUS.
        if (waitpid(child, &status, WNOHANG) == child) return status;
        std::this_thread::sleep_for(kPollInterval);
    }
    kill(child, SIGKILL);
    // Reaps the killed child so that no zombie process remains.
    waitpid(child, nullptr, 0);
    return -1;
}

bool WaitForPort(int port) {
    for (int attempt = 0; attempt < kPollAttempts; ++attempt) {
        // Each attempt uses a new socket, because one whose connect failed cannot be portably
        // reused.
        const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = Loopback(port);
        const bool connected = connect(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        close(socketFd);
        if (connected) return true;
        std::this_thread::sleep_for(kPollInterval);
    }
    return false;
}

ProgramOutput RunProgram(const std::string& program, const std::string& arguments) {
    ProgramOutput result;
    // A writable array, since mkstemp replaces the X's in place.
    char errorFile[] = "/tmp/outpost-stderr-XXXXXX";
    const int errorFd = ::mkstemp(errorFile);
    if (errorFd < 0) return result;
    ::close(errorFd);
    // popen captures standard output only, so errors are routed through the temporary file.
    const std::string command = program + " " + arguments + " 2>" + errorFile;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe != nullptr) {
        std::array<char, 4096> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) result.out += buffer.data();
        const int raw = ::pclose(pipe);
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    result.err = ReadFile(errorFile);
    ::unlink(errorFile);
    return result;
}

// A file that cannot be opened yields no characters, hence an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace testing_support
