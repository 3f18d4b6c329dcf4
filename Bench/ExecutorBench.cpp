// Cost of handing work to a one-thread executor such as the display thread:
// a single post-and-wait round trip, and a burst of posts drained at once.
#include <benchmark/benchmark.h>

#include <atomic>

#include "qrvcore/threads/Executor.h"

namespace {

qrvcore::threads::AsyncThreadedExecutorPtr MakeExecutor() {
    return qrvcore::threads::CreateAsyncThreadedExecutor("Bench Thread", 1, 5, {}, {},
                                                         qrvcore::threads::ThreadAttributes());
}

void BM_PostAndWait(benchmark::State& state) {
    auto executor = MakeExecutor();
    std::atomic<int> ran{0};
    for (auto _ : state) {
        executor->CallAsync([&ran] { ran.fetch_add(1, std::memory_order_relaxed); }, 0);
        executor->WaitForCompletion();
    }
    benchmark::DoNotOptimize(ran.load());
}
BENCHMARK(BM_PostAndWait);

void BM_PostBurstThenWait(benchmark::State& state) {
    auto executor = MakeExecutor();
    std::atomic<int> ran{0};
    for (auto _ : state) {
        for (int64_t i = 0; i < state.range(0); ++i)
            executor->CallAsync([&ran] { ran.fetch_add(1, std::memory_order_relaxed); }, 0);
        executor->WaitForCompletion();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PostBurstThenWait)->Arg(16)->Arg(256);

}  // namespace
