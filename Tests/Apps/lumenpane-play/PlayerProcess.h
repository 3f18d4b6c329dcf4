// lumenpane-play run as a child process of a test: its standard streams on
// pipes, its memory sampled, a time limit on everything.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace playtest {

// The player built beside the test.
inline std::string PlayerPath() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "lumenpane-play")
        .string();
}

class PlayerProcess {
public:
    // Starts program (the player when empty) with arguments; environment
    // entries "NAME=value" are added to the test's own.
    explicit PlayerProcess(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment = {},
                           const std::vector<std::string>& prefix = {}) {
        int in[2], out[2], err[2];
        if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return;
        mPid = fork();
        if (mPid == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
            std::vector<std::string> all = prefix;
            all.push_back(PlayerPath());
            all.insert(all.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            for (std::string& argument : all) argv.push_back(argument.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        mStdin = in[1];
        mStdout = out[0];
        mStderr = err[0];
    }
    ~PlayerProcess() {
        if (mPid > 0 && !mStatus) {
            kill(mPid, SIGKILL);
            Wait(std::chrono::seconds(5));
        }
        for (int fd : {mStdin, mStdout, mStderr})
            if (fd >= 0) close(fd);
    }
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    pid_t Pid() const { return mPid; }
    const std::string& Stdout() const { return mOut; }
    const std::string& Stderr() const { return mErr; }

    void Send(const std::string& text) {
        [[maybe_unused]] const ssize_t written = write(mStdin, text.data(), text.size());
    }
    void CloseStdin() {
        close(mStdin);
        mStdin = -1;
    }

    // Reads output until standard output holds text; false at the limit or
    // when the player ended first.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (mOut.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline || !Pump(50)) return false;
        }
        return true;
    }

    // Waits for the end; the exit status, or nullopt at the limit (the
    // player is then still running).
    std::optional<int> Wait(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!mStatus) {
            Pump(20);
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                while (Pump(0)) {
                }
                mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        }
        return mStatus;
    }

    // Resident memory in kilobytes, 0 when the process is gone.
    long ResidentKilobytes() const {
        std::ifstream status("/proc/" + std::to_string(mPid) + "/status");
        std::string key;
        long value = 0;
        while (status >> key) {
            if (key == "VmRSS:") {
                status >> value;
                return value;
            }
            status.ignore(1 << 12, '\n');
        }
        return 0;
    }

private:
    // Moves what waits on the output pipes into the buffers; false when
    // both pipes are closed.
    bool Pump(int milliseconds) {
        pollfd fds[2] = {{mStdout, POLLIN, 0}, {mStderr, POLLIN, 0}};
        if (mStdout < 0 && mStderr < 0) return false;
        poll(fds, 2, milliseconds);
        bool open = false;
        open |= Drain(mStdout, fds[0].revents, mOut);
        open |= Drain(mStderr, fds[1].revents, mErr);
        return open;
    }
    static bool Drain(int& fd, short events, std::string& into) {
        if (fd < 0) return false;
        if (!(events & (POLLIN | POLLHUP))) return true;
        char buffer[8192];
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count <= 0) {
            close(fd);
            fd = -1;
            return false;
        }
        into.append(buffer, static_cast<std::size_t>(count));
        return true;
    }

    pid_t mPid = -1;
    int mStdin = -1;
    int mStdout = -1;
    int mStderr = -1;
    std::string mOut;
    std::string mErr;
    std::optional<int> mStatus;
};

}  // namespace playtest
