// The band pool: every band once, a single caller's bands on every
// thread, several callers' work at the same time, workers named.
#include "convert/BandPool.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/WaitUntil.h"

namespace {

using lptest::WaitForCount;

TEST(BandPoolTest, EveryBandRunsOnceBeforeRunReturns) {
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        LP::convert::BandPool pool(threads);
        EXPECT_EQ(pool.Threads(), threads);
        // Repeated rounds on one pool check that it can be used again after a finished run. 37
        // bands do not divide evenly among four threads.
        for (int round = 0; round < 50; ++round) {
            std::vector<std::atomic<int>> runs(37);
            auto work = [&](int band) {
                ++runs[band];
            };
            // The work and its counters are locals of this round, so Run must not return while a
            // band is still running.
            pool.Run(37, work);
            // A count of 0 is a skipped band, a count of 2 one handed out twice.
            for (const auto& count : runs) ASSERT_EQ(count.load(), 1);
        }
    }
}

TEST(BandPoolTest, RunsFromSeveralThreadsEachGetTheirOwnBands) {
    LP::convert::BandPool pool(3);
    std::atomic<long> total{0};
    std::vector<std::thread> callers;
    for (int caller = 1; caller <= 4; ++caller) {
        // The caller number is captured by value because the loop changes it while the thread
        // runs.
        callers.emplace_back([&, caller] {
            for (int round = 0; round < 100; ++round) {
                auto work = [&](int band) {
                    // The sum depends on whose work a band runs: band 7 adds 32 for caller 4 but
                    // only 8 for caller 1, so mixed-up work shows in the total.
                    total += caller * (band + 1);
                };
                pool.Run(8, work);
            }
        });
    }
    for (std::thread& thread : callers) thread.join();
    // Bands 1..8 sum to 36, callers 1..4 to 10, a hundred rounds each.
    EXPECT_EQ(total.load(), 36L * 10 * 100);
}

TEST(BandPoolTest, OneCallersBandsRunOnEveryThreadAtOnce) {
    LP::convert::BandPool pool(4);
    std::atomic<int> inside{0};
    std::atomic<int> metTheOthers{0};
    auto work = [&](int) {
        ++inside;
        // A thread held here cannot take a second band, so the count reaches 4 only with four
        // threads inside. It never falls, so a thread that wakes late still sees it.
        if (WaitForCount(inside, 4)) ++metTheOthers;
    };
    pool.Run(4, work);
    EXPECT_EQ(metTheOthers.load(), 4) << "each band waits for the other three";
}

// Threads inherit their creator's name; the workers take their own, the
// caller keeps its.
TEST(BandPoolTest, WorkersAreNamedForProfilesAndTheCallerKeepsItsName) {
    LP::convert::BandPool pool(3);
    std::atomic<int> inside{0};
    std::mutex lock;
    std::vector<std::string> names;
    auto work = [&](int) {
        ++inside;
        // Holding each band until three are inside keeps one thread from taking two bands and
        // recording its name twice.
        WaitForCount(inside, 3);
        // Linux limits a thread name to 16 bytes with its terminating zero.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        const std::lock_guard<std::mutex> guard(lock);
        names.emplace_back(name);
    };
    char caller[16] = {};
    pthread_getname_np(pthread_self(), caller, sizeof caller);
    pool.Run(3, work);
    ASSERT_EQ(names.size(), 3u);
    // The calling thread is one of the pool's three, which leaves two workers.
    EXPECT_EQ(std::count(names.begin(), names.end(), "LP Bands"), 2);
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string(caller)), 1);
}

TEST(BandPoolTest, CallersOnSeveralThreadsRunTheirWorkAtTheSameTime) {
    LP::convert::BandPool pool(3);
    constexpr int kCallers = 3;
    std::atomic<int> callersInside{0};
    std::atomic<int> metTheOthers{0};
    std::vector<std::thread> callers;
    for (int caller = 0; caller < kCallers; ++caller) {
        callers.emplace_back([&] {
            std::atomic<bool> entered{false};
            auto work = [&](int) {
                // Either of a caller's two bands may come first; the exchange lets only that one
                // count, so the number is of callers, not bands.
                if (!entered.exchange(true)) ++callersInside;
                // If the pool served one caller at a time, the count would stay at 1 and this wait
                // would fail.
                if (WaitForCount(callersInside, kCallers)) ++metTheOthers;
            };
            pool.Run(2, work);
        });
    }
    for (std::thread& thread : callers) thread.join();
    EXPECT_EQ(metTheOthers.load(), 2 * kCallers) << "no caller's work waits for another's end";
}

}  // namespace
