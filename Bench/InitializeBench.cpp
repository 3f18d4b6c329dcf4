// One LP::Initialize of a fresh process (the probe child included) and the
// LP::Terminate after it, in ms. Run it with empty OpenCL and shader cache
// folders for a cold start, and again with the same folders for a warm one
// (Bench/initialize-cold-and-warm.sh).
#include <benchmark/benchmark.h>

#include <chrono>

#include "api/Lumenpane.h"
#include "probe/CapabilityMask.h"

namespace {

void BM_Initialize(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool started = LP::Initialize();
        const auto initialized = std::chrono::steady_clock::now();
        LP::Terminate();
        state.counters["initialize_ms"] =
            std::chrono::duration<double, std::milli>(initialized - start).count();
        state.counters["started"] = started ? 1 : 0;
        state.counters["mask"] = LP::GetCapabilityMask();
    }
}
BENCHMARK(BM_Initialize)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
