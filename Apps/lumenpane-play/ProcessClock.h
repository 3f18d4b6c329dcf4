// Wall time and the process's CPU time, for rates and CPU per picture.
#pragma once

#include <chrono>

namespace play {

struct ProcessTimes {
    std::chrono::steady_clock::time_point wall;
    // User and system CPU time of every thread of the process, in seconds.
    double cpuSeconds = 0.0;
};

ProcessTimes NowTimes();

}  // namespace play
