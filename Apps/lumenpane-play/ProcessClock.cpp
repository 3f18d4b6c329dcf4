// ProcessClock: wall and CPU time of the process.
#include "ProcessClock.h"

#include <sys/resource.h>

namespace play {

ProcessTimes NowTimes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return time.tv_sec + time.tv_usec * 1e-6;
    };
    return {std::chrono::steady_clock::now(), seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

}  // namespace play
