// When the display showed each picture, for checking the pacing from
// outside: one line per drawing pass of a picture, "NUMBER SECONDS", the
// picture's number and the monotonic clock's time when the pass had
// presented it.
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

namespace play {

class DrawTimes {
public:
    // Writes to path from now on; null with error set (one line) when the
    // file cannot be made.
    static std::unique_ptr<DrawTimes> Open(const std::string& path, std::string& error);

    // Records that picture number was presented at; any thread.
    void Add(std::int64_t number, std::chrono::steady_clock::time_point at);

private:
    explicit DrawTimes(std::ofstream file) : mFile(std::move(file)) {}

    std::mutex mMutex;
    std::ofstream mFile;
};

}  // namespace play
