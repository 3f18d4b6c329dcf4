// The band pool: every band once, calls from several threads one after
// another, a pool without workers.
#include "convert/BandPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(BandPoolTest, EveryBandRunsOnceBeforeRunReturns) {
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        LP::convert::BandPool pool(threads);
        EXPECT_EQ(pool.Threads(), threads);
        for (int round = 0; round < 50; ++round) {
            std::vector<std::atomic<int>> runs(37);
            auto work = [&](int band) {
                ++runs[band];
            };
            pool.Run(37, work);
            for (const auto& count : runs) ASSERT_EQ(count.load(), 1);
        }
    }
}

TEST(BandPoolTest, RunsFromSeveralThreadsEachGetTheirOwnBands) {
    LP::convert::BandPool pool(3);
    std::atomic<long> total{0};
    std::vector<std::thread> callers;
    for (int caller = 1; caller <= 4; ++caller) {
        callers.emplace_back([&, caller] {
            for (int round = 0; round < 100; ++round) {
                auto work = [&](int band) {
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

}  // namespace
