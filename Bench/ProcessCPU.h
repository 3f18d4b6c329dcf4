// The CPU time of the whole process, for benchmarks' CPU-per-frame figures.
#pragma once

#include <sys/resource.h>

namespace lpbench {

// User and system seconds of every thread of the process so far (the
// renderer's and the drivers' threads included).
inline double ProcessCPUSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace lpbench
