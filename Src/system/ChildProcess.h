// Running a program as a child process and waiting for it with a time limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lpsys {

enum class ChildState {
    kNotStarted,  // the program could not be started
    kExited,      // it ended by itself
    kSignalled,   // a signal ended it
    kTimedOut,    // it was still running when the time was up (and was ended)
    kLost,        // it ended, but its status could not be collected
};

struct ChildOutcome {
    ChildState state = ChildState::kNotStarted;
    // The exit status; 128 plus the signal number for a child ended by a
    // signal; 0 in every other state.
    std::uint32_t exitCode = 0;
    // The child's process id; 0 when it was not started.
    int processId = 0;
    // Why it could not be started (a system error number); 0 otherwise.
    int startError = 0;
    // What the child sent through its answer channel (see AnswerParent),
    // when it was given one and used it before it ended.
    std::optional<std::uint32_t> answer;
};

// Whether the child gets an answer channel: a pipe that it finds through
// the environment variable kAnswerChannelVariable and that carries its answer
// even when its exit status is lost (a host that sets SIGCHLD to SIG_IGN
// makes the system discard every child's status).
enum class AnswerChannel { kNone, kPipe };

extern const char* const kAnswerChannelVariable;

// Starts the program at path with the given arguments (argv[0] is path
// itself), the caller's environment, working directory and standard input,
// output and error (no other open file), and every signal at its default
// action and unblocked. Waits at most timeout
// for it to end. A child still running then is killed and reaped before
// the call returns (kTimedOut), so it never stays behind, not even as a
// zombie.
// With AnswerChannel::kPipe the child also gets the channel, as file
// descriptor 3.
ChildOutcome RunChildProcess(const std::string& path, const std::vector<std::string>& arguments,
                             std::chrono::milliseconds timeout,
                             AnswerChannel channel = AnswerChannel::kNone);

// In a child given an answer channel: sends answer to the parent. Nothing
// when this process has no channel.
void AnswerParent(std::uint32_t answer);

// Sends answer through the channel, flushes the standard streams and ends
// the process at once with answer as its exit status, running no
// destructor and no exit handler (nothing left over can hang the exit).
[[noreturn]] void ExitWithAnswer(std::uint32_t answer);

}  // namespace lpsys
