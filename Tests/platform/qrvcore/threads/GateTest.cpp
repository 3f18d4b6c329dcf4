// Gates: waiting, opening and destruction by a waiter.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "qrvcore/threads/Gate.h"

using namespace qrvcore::threads;

// Checks that a closed gate blocks PassThrough and an open one lets callers by. The argument
// limits the wait in milliseconds, with 0 for no waiting and -1 for no limit, and the result tells
// whether the caller passed. Waiters run on their own threads, which are joined before the final
// counts are compared.
TEST(Gate, ClosedGateTimesOutAndOpenGatePassesAtOnce) {
    Gate gate(false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(gate.PassThrough(30));
    // Asking for 25 and not 30 leaves room for a wait that wakes slightly early.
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
    // Gives the waiters time to reach the gate, so that the zero below shows they are held.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(passed.load(), 0);
    gate.Open();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(passed.load(), 4);
}

// Only ThreadSanitizer sees Open touching the gate after the waiter freed it;
// the counts show every waiter passed and destroyed its gate.
TEST(Gate, WaiterMayDestroyTheGateAsSoonAsItPasses) {
    constexpr int kRounds = 200;
    std::atomic<int> passed{0};
    std::atomic<int> destroyed{0};
    const auto destroy = [&destroyed](Gate* gate) {
        delete gate;
        ++destroyed;
    };
    for (int round = 0; round < kRounds; ++round) {
        std::unique_ptr<Gate, decltype(destroy)> gate(new Gate(false), destroy);
        // Taken before the lambda is built, because the move into it leaves gate empty.
        Gate* opening = gate.get();
        std::thread waiter([&passed, owned = std::move(gate)]() mutable {
            if (owned->PassThrough(-1)) ++passed;
            owned.reset();
        });
        opening->Open();
        waiter.join();
    }
    EXPECT_EQ(passed.load(), kRounds);
    EXPECT_EQ(destroyed.load(), kRounds);
}
