// Runs a role of the current test program in a child process, for tests
// that need a second process (concurrent writers, a writer that dies).
//
// A role is a disabled test, DISABLED_ChildRole.<role>, which normal runs
// skip; the child runs only that test and reads its argument with
// ChildArgument().
#pragma once

#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "system/ChildProcess.h"

namespace lptest {

constexpr const char* kChildArgumentFlag = "--lp-child-argument=";

// The argument given to this child, empty in a normal run.
inline std::string ChildArgument() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string commandLine((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    const std::string flag = kChildArgumentFlag;
    std::size_t start = 0;
    while (start < commandLine.size()) {
        const std::size_t end = commandLine.find('\0', start);
        const std::string argument = commandLine.substr(start, end - start);
        if (argument.compare(0, flag.size(), flag) == 0) return argument.substr(flag.size());
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return std::string();
}

// Sends the child's standard output and error to /dev/null, so that its
// test report does not mix with the parent's. Roles call it first.
inline void SilenceChildOutput() {
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0) return;
    ::dup2(devNull, STDOUT_FILENO);
    ::dup2(devNull, STDERR_FILENO);
    ::close(devNull);
}

inline lpsys::ChildOutcome RunChildRole(
    const std::string& role, const std::string& argument,
    std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    return lpsys::RunChildProcess(
        "/proc/self/exe",
        {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_ChildRole." + role,
         std::string(kChildArgumentFlag) + argument},
        timeout);
}

}  // namespace lptest
