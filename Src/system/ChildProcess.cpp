#include "system/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace lpsys {
namespace {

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
// child to end, and collects its status.
void WaitForChild(const std::shared_ptr<ChildRecord>& record) {
    pid_t pid = 0;
    {
        std::unique_lock<std::mutex> lock(record->mutex);
        record->changed.wait(lock, [&] { return record->spawnDone; });
        pid = record->pid;
    }
    if (pid <= 0) return;
    int status = 0;
    pid_t result;
    do {
        result = waitpid(pid, &status, 0);
    } while (result < 0 && errno == EINTR);
    {
        std::lock_guard<std::mutex> lock(record->mutex);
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

// Closes every descriptor above standard error in the child, so that a
// child left running keeps none of the caller's files, pipes or sockets.
class SpawnFileActions {
public:
    SpawnFileActions() {
        posix_spawn_file_actions_init(&mActions);
        posix_spawn_file_actions_addclosefrom_np(&mActions, STDERR_FILENO + 1);
    }
    ~SpawnFileActions() { posix_spawn_file_actions_destroy(&mActions); }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;

    const posix_spawn_file_actions_t* Get() const { return &mActions; }

private:
    posix_spawn_file_actions_t mActions;
};

pid_t Spawn(const std::string& path, const std::vector<std::string>& arguments) {
    std::vector<std::string> texts;
    texts.reserve(arguments.size() + 1);
    texts.push_back(path);
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    SpawnAttributes attributes;
    SpawnFileActions fileActions;
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), fileActions.Get(), attributes.Get(), argv.data(),
                    environ) != 0)
        return 0;
    return pid;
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
                             std::chrono::milliseconds timeout) {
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

    const pid_t pid = Spawn(path, arguments);
    std::unique_lock<std::mutex> lock(record->mutex);
    record->pid = pid;
    record->spawnDone = true;
    record->changed.notify_all();
    if (pid <= 0) {
        lock.unlock();
        waiter.join();
        return ChildOutcome();
    }

    const bool ended = record->changed.wait_until(lock, deadline, [&] { return record->ended; });
    if (!ended) {
        lock.unlock();
        waiter.detach();
        ChildOutcome outcome;
        outcome.state = ChildState::kTimedOut;
        outcome.processId = pid;
        return outcome;
    }
    ChildOutcome outcome =
        record->collected ? OutcomeOfStatus(record->status) : ChildOutcome{ChildState::kLost};
    outcome.processId = pid;
    lock.unlock();
    waiter.join();
    return outcome;
}

}  // namespace lpsys
