// An X server of a test's own (Xvfb on a free display, with GLX and RandR),
// for tests that take the server away under running code. The suite's shared
// server is never touched.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace lptest {

class PrivateXServer {
public:
    PrivateXServer() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> texts = {"Xvfb", "-displayfd",  "3",        "-screen",
                                          "0",    "1280x720x24", "-noreset", "+extension",
                                          "GLX",  "+extension",  "RANDR",    "-nolisten",
                                          "tcp"};
        std::vector<char*> argv;
        for (std::string& text : texts) argv.push_back(text.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&mPid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) mPid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        mDisplay = ReadDisplayNumber(ends[0]);
        ::close(ends[0]);
    }
    ~PrivateXServer() { Kill(); }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":N" once the server accepts clients; empty when it did not start.
    const std::string& Display() const { return mDisplay; }
    int ProcessId() const { return mPid; }

    // Ends the server at once and collects it.
    void Kill() {
        if (mPid <= 0) return;
        ::kill(mPid, SIGKILL);
        ::waitpid(mPid, nullptr, 0);
        mPid = 0;
    }

private:
    // Xvfb writes the number it chose, and a line end, when it is ready.
    static std::string ReadDisplayNumber(int fd) {
        std::string number;
        pollfd ready = {fd, POLLIN, 0};
        while (::poll(&ready, 1, 10000) > 0) {
            char c = 0;
            if (::read(fd, &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        return number.empty() ? std::string() : ":" + number;
    }

    pid_t mPid = 0;
    std::string mDisplay;
};

}  // namespace lptest
