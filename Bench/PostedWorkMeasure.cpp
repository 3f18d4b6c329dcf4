// Measures what host threads that post without pause leave behind: with a
// surface held on one window, 8 threads ask for that window's surface
// 1 000 000 times each, 8 threads create and release a surface of another
// window 100 000 times each, then one thread posts 100 000 clears. Prints
// the resident memory at the start and after each phase, and how long the
// library's stop takes afterwards. Needs an X server with GLX
// (Tools/with-display starts Xvfb). Arguments scale the counts down:
//   measure_posted_work [requests-per-thread cycles-per-thread clears]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "FK/PlatformWindowManager.h"
#include "api/Lumenpane.h"
#include "support/HostDisplay.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kThreads = 8;

// The process's resident memory in MiB.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <typename Work>
void OnThreads(Work work) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(work);
    for (std::thread& thread : threads) thread.join();
}

void Report(const char* phase, Clock::time_point start, double startMiB) {
    const double now = ResidentMiB();
    std::printf("%-32s %8.1f s  RSS %8.1f MiB  (%+.1f MiB from the start)\n", phase,
                SecondsSince(start), now, now - startMiB);
    std::fflush(stdout);
}

long Count(int argc, char** argv, int index, long fallback) {
    return argc > index ? std::atol(argv[index]) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const long requests = Count(argc, argv, 1, 1000000);
    const long cycles = Count(argc, argv, 2, 100000);
    const long clears = Count(argc, argv, 3, 100000);
    if (!LP::Initialize()) {
        std::fprintf(stderr, "measure_posted_work: no display path\n");
        LP::Terminate();
        return 1;
    }
    lptest::HostDisplay host;
    const Window heldWindow = host.CreateWindow(0, 0, 640, 360);
    const Window cycledWindow = host.CreateWindow(0, 400, 320, 180);
    FK::PlatformWindowManager::Register(heldWindow);
    FK::PlatformWindowManager::Register(cycledWindow);
    auto held = LP::CreateLumenpane(heldWindow, nullptr);
    held->GetDisplaySize();
    const double startMiB = ResidentMiB();
    std::printf("start: RSS %.1f MiB\n", startMiB);

    auto start = Clock::now();
    OnThreads([&] {
        for (long i = 0; i < requests; ++i) LP::CreateLumenpane(heldWindow, nullptr);
    });
    Report("8 x CreateLumenpane (held)", start, startMiB);

    start = Clock::now();
    OnThreads([&] {
        for (long i = 0; i < cycles; ++i) LP::CreateLumenpane(cycledWindow, nullptr).reset();
    });
    Report("8 x create/release cycles", start, startMiB);

    start = Clock::now();
    for (long i = 0; i < clears; ++i)
        LP::ClearSurfaceAsync(held, ZL::ParamColor<unsigned long>::FromBytes(i % 256, 0, 0, 255));
    Report("ClearSurfaceAsync", start, startMiB);

    held.reset();
    start = Clock::now();
    LP::Terminate();
    std::printf("Terminate: %.3f s\n", SecondsSince(start));
    FK::PlatformWindowManager::RemoveDependency(heldWindow);
    FK::PlatformWindowManager::RemoveDependency(cycledWindow);
    return 0;
}
