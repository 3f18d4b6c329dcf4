// Implements system/ChildProcess.h.
#include "system/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "qrvcore/filesupport/FileDescriptor.h"

namespace lpsys {

const char* const kAnswerChannelVariable = "LUMENPANE_ANSWER_FD";

namespace {

// The answer channel's descriptor in the child.
constexpr int kAnswerChannelFd = 3;
// Pipe ends are moved at or above this, clear of the standard streams and
// of the child's channel number.
constexpr int kLowestPipeFd = 10;
// Room for an answer in decimal and its line end.
constexpr std::size_t kAnswerTextSize = 16;

using qrvcore::filesupport::FileDescriptor;

// The two ends of the answer pipe, both close-on-exec, the read end
// non-blocking; both -1 when the pipe could not be made.
struct AnswerPipe {
    FileDescriptor readEnd;
    FileDescriptor writeEnd;
};

int MoveAbove(int fd) {
    if (fd < 0) return -1;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kLowestPipeFd);
    ::close(fd);
    return moved;
}

void OpenAnswerPipe(AnswerPipe& pipe) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    pipe.readEnd.Reset(MoveAbove(ends[0]));
    pipe.writeEnd.Reset(MoveAbove(ends[1]));
    if (pipe.readEnd.Get() < 0 || pipe.writeEnd.Get() < 0) {
        pipe.readEnd.Reset();
        pipe.writeEnd.Reset();
        return;
    }
    ::fcntl(pipe.readEnd.Get(), F_SETFL, O_NONBLOCK);
}

// The answer left in the pipe by a child that has ended.
std::optional<std::uint32_t> ReadAnswer(int readEnd) {
    if (readEnd < 0) return std::nullopt;
    char text[kAnswerTextSize] = {};
    ssize_t n;
    do {
        n = ::read(readEnd, text, sizeof text - 1);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return std::nullopt;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (end == text || *end != '\n' || value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// What the caller and the child's waiter thread share. The waiter owns a
// reference, so the record outlives a caller that stopped waiting.
struct ChildRecord {
    std::mutex mutex;
    std::condition_variable changed;
    bool spawnDone = false;
    pid_t pid = 0;
    bool ended = false;
    bool collected = false;
    int status = 0;
};

// Runs on the waiter thread: waits for the spawn to be decided, then for the
// child to end, and collects its status. The child is reaped only under the
// record's lock, so that a caller holding it that has not seen the end may
// still signal the process id: it cannot have been given to another process.
void WaitForChild(const std::shared_ptr<ChildRecord>& record) {
    pid_t pid = 0;
    {
        std::unique_lock<std::mutex> lock(record->mutex);
        record->changed.wait(lock, [&] { return record->spawnDone; });
        pid = record->pid;
    }
    if (pid <= 0) return;
    siginfo_t info;
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    {
        std::lock_guard<std::mutex> lock(record->mutex);
        int status = 0;
        pid_t result;
        do {
            result = waitpid(pid, &status, 0);
        } while (result < 0 && errno == EINTR);
        record->ended = true;
        record->collected = result == pid;
        record->status = status;
    }
    record->changed.notify_all();
}

class SpawnAttributes {
public:
    SpawnAttributes() {
        posix_spawnattr_init(&mAttributes);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&mAttributes, &signals);
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&mAttributes, &signals);
        posix_spawnattr_setflags(&mAttributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&mAttributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    const posix_spawnattr_t* Get() const { return &mAttributes; }

private:
    posix_spawnattr_t mAttributes;
};

// Closes every descriptor above standard error in the child (above the
// answer channel when it has one), so that a child left running keeps none
// of the caller's files, pipes or sockets.
class SpawnFileActions {
public:
    explicit SpawnFileActions(int answerWriteEnd) {
        posix_spawn_file_actions_init(&mActions);
        int firstClosed = STDERR_FILENO + 1;
        if (answerWriteEnd >= 0) {
            posix_spawn_file_actions_adddup2(&mActions, answerWriteEnd, kAnswerChannelFd);
            firstClosed = kAnswerChannelFd + 1;
        }
        posix_spawn_file_actions_addclosefrom_np(&mActions, firstClosed);
    }
    ~SpawnFileActions() { posix_spawn_file_actions_destroy(&mActions); }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;

    const posix_spawn_file_actions_t* Get() const { return &mActions; }

private:
    posix_spawn_file_actions_t mActions;
};

std::vector<char*> NullTerminated(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The caller's environment; with a channel, naming it instead of any value
// the caller had.
std::vector<std::string> ChildEnvironment(bool withChannel) {
    std::vector<std::string> variables;
    const std::string prefix = std::string(kAnswerChannelVariable) + '=';
    for (char** variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, prefix.c_str(), prefix.size()) != 0)
            variables.push_back(*variable);
    }
    if (withChannel) variables.push_back(prefix + std::to_string(kAnswerChannelFd));
    return variables;
}

// The child's process id, or 0 with error set.
pid_t Spawn(const std::string& path, const std::vector<std::string>& arguments, int answerWriteEnd,
            int& error) {
    std::vector<std::string> texts;
    texts.reserve(arguments.size() + 1);
    texts.push_back(path);
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = NullTerminated(texts);
    std::vector<std::string> variables = ChildEnvironment(answerWriteEnd >= 0);
    std::vector<char*> envp = NullTerminated(variables);

    SpawnAttributes attributes;
    SpawnFileActions fileActions(answerWriteEnd);
    pid_t pid = 0;
    error = posix_spawn(&pid, path.c_str(), fileActions.Get(), attributes.Get(), argv.data(),
                        envp.data());
    return error == 0 ? pid : 0;
}

ChildOutcome OutcomeOfStatus(int status) {
    ChildOutcome outcome;
    if (WIFEXITED(status)) {
        outcome.state = ChildState::kExited;
        outcome.exitCode = static_cast<std::uint32_t>(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        outcome.state = ChildState::kSignalled;
        outcome.exitCode = 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    } else {
        outcome.state = ChildState::kLost;
    }
    return outcome;
}

}  // namespace

ChildOutcome RunChildProcess(const std::string& path, const std::vector<std::string>& arguments,
                             std::chrono::milliseconds timeout, AnswerChannel channel) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto record = std::make_shared<ChildRecord>();
    // The waiter exists before the child does, so no started child is ever
    // left without someone to collect it.
    std::thread waiter;
    try {
        waiter = std::thread(WaitForChild, record);
    } catch (const std::system_error&) {
        return ChildOutcome();
    }

    AnswerPipe answerPipe;
    if (channel == AnswerChannel::kPipe) OpenAnswerPipe(answerPipe);
    int spawnError = 0;
    const pid_t pid = Spawn(path, arguments, answerPipe.writeEnd.Get(), spawnError);
    // Only the child may hold the write end, so that its end closes it.
    answerPipe.writeEnd.Reset();
    std::unique_lock<std::mutex> lock(record->mutex);
    record->pid = pid;
    record->spawnDone = true;
    record->changed.notify_all();
    if (pid <= 0) {
        lock.unlock();
        waiter.join();
        ChildOutcome outcome;
        outcome.startError = spawnError;
        return outcome;
    }

    const bool ended = record->changed.wait_until(lock, deadline, [&] { return record->ended; });
    if (!ended) {
        // Nobody will read it: it is ended, and the waiter reaps it.
        ::kill(pid, SIGKILL);
        lock.unlock();
        waiter.join();
        ChildOutcome outcome;
        outcome.state = ChildState::kTimedOut;
        outcome.processId = pid;
        return outcome;
    }
    ChildOutcome outcome;
    if (record->collected)
        outcome = OutcomeOfStatus(record->status);
    else
        outcome.state = ChildState::kLost;
    outcome.processId = pid;
    lock.unlock();
    waiter.join();
    outcome.answer = ReadAnswer(answerPipe.readEnd.Get());
    return outcome;
}

void AnswerParent(std::uint32_t answer) {
    const char* channel = std::getenv(kAnswerChannelVariable);
    if (!channel) return;
    const int fd = std::atoi(channel);
    char text[kAnswerTextSize];
    const int length = std::snprintf(text, sizeof text, "%u\n", answer);
    if (fd < 0 || length <= 0) return;
    ssize_t n;
    do {
        n = ::write(fd, text, static_cast<std::size_t>(length));
    } while (n < 0 && errno == EINTR);
}

void ExitWithAnswer(std::uint32_t answer) {
    AnswerParent(answer);
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ::_exit(static_cast<int>(answer & 0xFF));
}

}  // namespace lpsys
