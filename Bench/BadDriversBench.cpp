// Parsing the driver black list: the largest file the reader accepts, made
// of well-formed entries.
#include <benchmark/benchmark.h>

#include <string>

#include "probe/BadDriversFile.h"

namespace {

std::u16string ManyEntries(size_t bytes) {
    const std::u16string line =
        u"Vendor Name#Renderer Name 1234#TRUE#4.5 Build 27.20#4.50#FALSE#0\n";
    std::u16string text;
    while (text.size() + line.size() <= bytes) text += line;
    return text;
}

void BM_ParseBadDriversText(benchmark::State& state) {
    const std::u16string text = ManyEntries(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(LP::ParseBadDriversText(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseBadDriversText)->Arg(4 << 10)->Arg(1 << 20);

}  // namespace
