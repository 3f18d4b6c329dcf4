// A stand-in for the probe executable. FAKE_CARD_PROBE picks what it does:
//   unset        answer (through the answer channel, and as its exit code)
//                the value of its one-byte argument (200 when the
//                arguments are not exactly one byte);
//   "exit:N"     exit with N;
//   "abort"      die by a signal;
//   "sleep:MS"   sleep MS milliseconds, then create the file named by
//                FAKE_CARD_PROBE_MARKER (when set) and exit with 2;
//   "fd:N"       exit with 1 when file descriptor N is open, else 0.
#include <fcntl.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "system/ChildProcess.h"

namespace {

constexpr int kBadArguments = 200;

int EchoArgument(int argc, char** argv) {
    if (argc != 2 || std::strlen(argv[1]) != 1) return kBadArguments;
    return static_cast<unsigned char>(argv[1][0]);
}

[[noreturn]] void AbortWithoutCoreFile() {
    const rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    std::abort();
}

int SleepThenMark(const std::string& milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(milliseconds.c_str())));
    if (const char* marker = std::getenv("FAKE_CARD_PROBE_MARKER"))
        std::ofstream(marker) << "done\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = std::getenv("FAKE_CARD_PROBE");
    if (!mode) lpsys::ExitWithAnswer(static_cast<std::uint32_t>(EchoArgument(argc, argv)));
    const std::string text(mode);
    if (text.rfind("exit:", 0) == 0) return std::atoi(text.c_str() + 5);
    if (text == "abort") AbortWithoutCoreFile();
    if (text.rfind("sleep:", 0) == 0) return SleepThenMark(text.substr(6));
    if (text.rfind("fd:", 0) == 0) return fcntl(std::atoi(text.c_str() + 3), F_GETFD) != -1 ? 1 : 0;
    return kBadArguments;
}
