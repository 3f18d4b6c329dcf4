// Child processes: arguments, exit status, signals, time limits, reaping and inherited files.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/WaitUntil.h"
#include "system/ChildProcess.h"

namespace lpsys {
namespace {

using namespace std::chrono_literals;

// The state letter of /proc/<pid>/stat ('Z' for a zombie), or 0 when no
// such process exists any more.
char ProcessState(int pid) {
    // The file is there as long as the process has an entry, even as a zombie. Once the process is
    // reaped, nothing can be read and the answer is 0.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    // The program name stands in parentheses and may itself contain spaces or a closing one, so
    // the last one is searched for. The state letter comes after it and one space, hence two
    // further on.
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

// The fake program takes its orders from FAKE_CARD_PROBE, which the child inherits. It is cleared
// around each test, so a mode never carries over and a test that sets none gets the behaviour
// driven by the argument.
class ChildProcessTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("FAKE_CARD_PROBE"); }
    void TearDown() override { unsetenv("FAKE_CARD_PROBE"); }

    static ChildOutcome RunFake(const std::string& mode, std::chrono::milliseconds timeout = 10s) {
        // Must be set before the child starts, since a child gets its environment at that moment.
        // The 1 replaces a mode set by an earlier call in the same test.
        setenv("FAKE_CARD_PROBE", mode.c_str(), 1);
        return RunChildProcess(FAKE_CARD_PROBE_PATH, {"x"}, timeout);
    }
};

TEST_F(ChildProcessTest, OneByteArgumentReachesTheChildForEveryProbeRequest) {
    // The fake answers with its argument byte as exit code, which shows that the byte arrived
    // unchanged. None of the values is 0, which would end the argument string early.
    for (const unsigned flags : {126u, 16u, 32u, 14u, 2u, 1u, 64u}) {
        const ChildOutcome outcome =
            RunChildProcess(FAKE_CARD_PROBE_PATH, {std::string(1, static_cast<char>(flags))}, 10s);
        EXPECT_EQ(outcome.state, ChildState::kExited) << flags;
        EXPECT_EQ(outcome.exitCode, flags);
        EXPECT_GT(outcome.processId, 0);
    }
}

TEST_F(ChildProcessTest, ExitStatusIsTheCode) {
    // Shells use 126 and 127 for programs that could not be run, but here they are ordinary exits.
    // 255 is the largest code an exit status can carry.
    for (const unsigned code : {0u, 3u, 126u, 127u, 255u}) {
        const ChildOutcome outcome = RunFake("exit:" + std::to_string(code));
        EXPECT_EQ(outcome.state, ChildState::kExited) << code;
        EXPECT_EQ(outcome.exitCode, code);
    }
}

TEST_F(ChildProcessTest, DeathBySignalGivesCodeAbove126) {
    const ChildOutcome outcome = RunFake("abort");
    EXPECT_EQ(outcome.state, ChildState::kSignalled);
    EXPECT_EQ(outcome.exitCode, 128u + 6u);  // SIGABRT
}

TEST_F(ChildProcessTest, ProgramThatCannotStartIsReportedAsNotStarted) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / "child-process-not-started";
    std::filesystem::create_directories(folder);
    const std::filesystem::path notExecutable = folder / "plain-file";
    // The content is a working script, so only the missing execute permission keeps it from
    // starting.
    std::ofstream(notExecutable) << "#!/bin/sh\nexit 1\n";
    std::filesystem::permissions(
        notExecutable, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Three ways to fail: no such file, a file without execute permission and a folder.
    for (const std::string& path :
         {(folder / "missing").string(), notExecutable.string(), folder.string()}) {
        const ChildOutcome outcome = RunChildProcess(path, {"x"}, 10s);
        EXPECT_EQ(outcome.state, ChildState::kNotStarted) << path;
        // The exit code is 0 here as well, so a caller must look at the state before trusting the
        // code.
        EXPECT_EQ(outcome.exitCode, 0u);
        EXPECT_EQ(outcome.processId, 0);
    }
}

// Nobody reads a child past its limit: it is ended and reaped before the
// call returns, so neither it nor a zombie of it stays behind.
TEST_F(ChildProcessTest, ChildPastTheTimeLimitIsEndedAndReapedBeforeTheCallReturns) {
    const auto start = std::chrono::steady_clock::now();
    // The child would sleep for 5 seconds. Returning in under 2 shows that it was ended and not
    // waited out, and at least 200 ms shows that it got its full time.
    const ChildOutcome outcome = RunFake("sleep:5000", 200ms);
    const auto waited = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(outcome.state, ChildState::kTimedOut);
    EXPECT_EQ(outcome.exitCode, 0u);
    EXPECT_LT(waited, 2s);
    EXPECT_GE(waited, 200ms);
    ASSERT_GT(outcome.processId, 0);
    // A child that was ended but not reaped would still give 'Z' here.
    EXPECT_EQ(ProcessState(outcome.processId), 0) << "the child outlived the call";
}

TEST_F(ChildProcessTest, ChildGetsTheStandardStreamsButNoOtherOpenFile) {
    // Opened without close-on-exec, as a host's own files often are.
    const int hostFile = ::open("/dev/null", O_RDONLY);
    // Descriptors 0 to 2 are the standard streams, which the child is meant to get, so the test
    // needs a higher one.
    ASSERT_GE(hostFile, 3);
    // In this mode the fake exits with 1 if the descriptor is open in it and 0 if not. The host's
    // file must stay open until the child has finished, or the answer would mean nothing.
    const ChildOutcome other = RunFake("fd:" + std::to_string(hostFile));
    ::close(hostFile);
    ASSERT_EQ(other.state, ChildState::kExited);
    EXPECT_EQ(other.exitCode, 0u) << "a hung probe would keep the host's file open";
    for (const int stream : {0, 1, 2}) {
        // A stream that is closed in the test process cannot be passed on, so it is left out.
        if (fcntl(stream, F_GETFD) == -1) continue;
        const ChildOutcome outcome = RunFake("fd:" + std::to_string(stream));
        EXPECT_EQ(outcome.exitCode, 1u) << "standard stream " << stream;
    }
}

TEST_F(ChildProcessTest, ChildThatEndsInTimeLeavesNoZombie) {
    const ChildOutcome outcome = RunFake("exit:5");
    ASSERT_EQ(outcome.state, ChildState::kExited);
    // Checked right after the call, so the reaping must be part of the call itself.
    EXPECT_EQ(ProcessState(outcome.processId), 0);
}

}  // namespace
}  // namespace lpsys
