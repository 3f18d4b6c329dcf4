// Gates: waiting, opening and destruction by a waiter.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "qrvcore/threads/Gate.h"

using namespace qrvcore::threads;

TEST(Gate, ClosedGateTimesOutAndOpenGatePassesAtOnce) {
    Gate gate(false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(gate.PassThrough(30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
    gate.Open();
    EXPECT_TRUE(gate.PassThrough(0));
    EXPECT_TRUE(gate.PassThrough(-1));
    EXPECT_TRUE(Gate(true).PassThrough(0));
}

TEST(Gate, OpeningReleasesEveryWaiter) {
    Gate gate(false);
    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (gate.PassThrough(-1)) ++passed;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(passed.load(), 0);
    gate.Open();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(passed.load(), 4);
}

TEST(Gate, WaiterMayDestroyTheGateAsSoonAsItPasses) {
    for (int round = 0; round < 200; ++round) {
        auto gate = std::make_unique<Gate>(false);
        Gate* opening = gate.get();
        std::thread waiter([owned = std::move(gate)]() mutable {
            owned->PassThrough(-1);
            owned.reset();
        });
        opening->Open();
        waiter.join();
    }
}
