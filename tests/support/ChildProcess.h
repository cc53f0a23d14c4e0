#pragma once
// Runs the project's programs from tests: a loopback port that is free, a child process with its
// output in a log file, a bounded wait for it to end or for its port to take connections. Every
// wait is a number of polls, so a stuck child fails the test instead of hanging it.

#include <string>
#include <vector>

#include <sys/types.h>

namespace testing_support {

// A loopback port that was free a moment ago: the system picks it for a socket that is closed
// again at once. -1 when none could be had.
int FreeLoopbackPort();

// Starts `arguments` (the program first) with standard output and error in `logFile`; answers
// the child's id.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& logFile);

// Waits, bounded, for the child to end; answers its wait status, or -1 when it did not end (it
// is then killed).
int WaitForExit(pid_t child);

// Waits, bounded, until something accepts connections on the loopback port.
bool WaitForPort(int port);

// What a program run to its end printed on standard output and on standard error, and its exit
// status (-1 when it did not exit normally).
struct ProgramOutput {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `program` with `arguments` (one shell word each, as written) to its end.
ProgramOutput RunProgram(const std::string& program, const std::string& arguments);

// The whole text of a file, or empty.
std::string ReadFile(const std::string& path);

}  // namespace testing_support
