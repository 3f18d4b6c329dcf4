// Running a program as a child process and waiting for it with a time limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace lpsys {

enum class ChildState {
    kNotStarted,  // the program could not be started
    kExited,      // it ended by itself
    kSignalled,   // a signal ended it
    kTimedOut,    // it was still running when the time was up
    kLost,        // it ended, but its status could not be collected
};

struct ChildOutcome {
    ChildState state = ChildState::kNotStarted;
    // The exit status; 128 plus the signal number for a child ended by a
    // signal; 0 in every other state.
    std::uint32_t exitCode = 0;
    // The child's process id; 0 when it was not started.
    int processId = 0;
};

// Starts the program at path with the given arguments (argv[0] is path
// itself), the caller's environment, working directory and standard input,
// output and error (no other open file), and every signal at its default
// action and unblocked. Waits at most timeout
// for it to end. A child still running then is left running: a thread of
// this process collects its status when it ends, so it never stays behind
// as a zombie.
ChildOutcome RunChildProcess(const std::string& path, const std::vector<std::string>& arguments,
                             std::chrono::milliseconds timeout);

}  // namespace lpsys
