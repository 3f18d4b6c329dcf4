// DrawTimes: the record of presentation times.
#include "DrawTimes.h"

#include <cerrno>
#include <cstring>

namespace play {

// Keeps a text file open and appends one line per call, under a mutex so that lines from different
// threads do not mix.
std::unique_ptr<DrawTimes> DrawTimes::Open(const std::string& path, std::string& error) {
    std::ofstream file(path, std::ios::trunc);
    if (!file) {
        error = "--draw-times: cannot write " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // Set once, this holds for each later line; the default format would round 123456.789 to
    // 123457.
    file.precision(6);
    file << std::fixed;
    return std::unique_ptr<DrawTimes>(new DrawTimes(std::move(file)));
}

void DrawTimes::Add(std::int64_t number, std::chrono::steady_clock::time_point at) {
    const double seconds = std::chrono::duration<double>(at.time_since_epoch()).count();
    std::lock_guard<std::mutex> lock(mMutex);
    mFile << number << ' ' << seconds << '\n';
}

}  // namespace play
