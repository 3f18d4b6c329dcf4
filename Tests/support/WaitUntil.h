// Waiting in tests for something another thread or process makes true.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace lptest {

// Polls condition until it holds or the time is up; the final answer.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Spins until count reaches target, a second at most, so that threads
// meet while each holds its place; whether it did.
inline bool WaitForCount(const std::atomic<int>& count, int target) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (count.load() < target) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace lptest
