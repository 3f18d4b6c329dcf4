// Latency under overload through the started library: a host thread hands
// a 1920 x 1080 surface UYVY frames with DrawVideoFrameAsync ten times as
// often as the surface draws them. A frame's last reference goes on the
// display thread after the pass that showed it has been presented (waiting
// requests coalesce, so a replaced frame goes on the host thread, undrawn):
// the latency is from the call to that release. Reported: p50 and p99 in
// ms, frames drawn and submitted. /0 the GLSL path, /1 CPU conversion.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "FK/FrameInterfaces.h"
#include "FK/PlatformWindowManager.h"
#include "ZL/ZLUnknown.h"
#include "api/Lumenpane.h"
#include "display/ConversionPath.h"
#include "qrvcore/debug/DebugDatabase.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/ExecutorControl.h"
#include "support/HostDisplay.h"
#include "support/ProgressiveFrame.h"

namespace {

using Clock = std::chrono::steady_clock;
using qrvmediatypes::PixelFormat;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kOverload = 10;
constexpr int kSubmissions = 600;
const ZL::ParamRect<float> kWhole(0, 0, 1, 1);

// When each frame was released, and on which thread.
struct Releases {
    std::mutex lock;
    std::vector<std::pair<Clock::time_point, std::thread::id>> entries;
};

// A UYVY frame over shared pixels that notes its release.
class TimedFrame : public lptest::ProgressiveFrame<FK::IHostPixelBuffer, FK::IPixelBufferLayout> {
public:
    TimedFrame(unsigned char* pixels, Releases& releases, std::size_t index)
        : mPixels(pixels), mReleases(releases), mIndex(index) {}
    ~TimedFrame() override {
        const std::lock_guard<std::mutex> guard(mReleases.lock);
        mReleases.entries[mIndex] = {Clock::now(), std::this_thread::get_id()};
    }

    ZL::ParamRect<CRect> GetBounds() const override { return {0, 0, kWidth, kHeight}; }
    qrvmediatypes::PixelAspectRatio GetPixelAspectRatio() const override { return {}; }
    PixelFormat GetPixelFormat() const override { return qrvmediatypes::kPixelFormat_UYVY_422_8u; }
    void* GetPixels() const override { return mPixels; }
    std::int32_t GetRowBytes() const override { return 2 * kWidth; }

private:
    unsigned char* mPixels;
    Releases& mReleases;
    std::size_t mIndex;
};

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * (values.size() - 1))];
}

void BM_OverloadLatency_UYVY_1080(benchmark::State& state) {
    auto& database = qrvcore::debug::DebugDatabase::Instance();
    if (state.range(0) == 0) database.SetEntry(LP::kDisableCPUConversionSwitch, "true");
    LP::Initialize();
    lptest::HostDisplay host;
    const Window window = host.CreateWindow(0, 0, kWidth, kHeight);
    FK::PlatformWindowManager::Register(window);
    std::vector<unsigned char> pixels(2u * kWidth * kHeight);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
    Releases releases;
    releases.entries.resize(kSubmissions + 30);
    {
        const auto surface = LP::CreateLumenpane(window, nullptr);
        const auto submit = [&](std::size_t index) {
            LP::DrawVideoFrameAsync(
                surface,
                ZL::InterfaceRef<FK::IVideoFrame>(new TimedFrame(pixels.data(), releases, index)),
                kWhole, LP::kFieldDisplay_BothFields, qrvmediatypes::kRenderQuality_Medium, kWhole,
                ZL::ParamColor<unsigned long>(0), nullptr);
        };
        // The surface's own pace, one frame at a time.
        const Clock::time_point paceStart = Clock::now();
        for (std::size_t i = 0; i < 30; ++i) {
            submit(kSubmissions + i);
            lptest::RunOn(surface->GetExecutor(), [] {});
        }
        const auto period = (Clock::now() - paceStart) / 30 / kOverload;
        std::vector<Clock::time_point> submitted(kSubmissions);
        for (auto _ : state) {
            Clock::time_point next = Clock::now();
            for (std::size_t i = 0; i < kSubmissions; ++i) {
                std::this_thread::sleep_until(next);
                submitted[i] = Clock::now();
                submit(i);
                next += period;
            }
            lptest::RunOn(surface->GetExecutor(), [] {});
        }
        const std::thread::id host = std::this_thread::get_id();
        std::vector<double> latencies;
        for (std::size_t i = 0; i < kSubmissions; ++i) {
            if (releases.entries[i].second == host) continue;
            latencies.push_back(
                std::chrono::duration<double, std::milli>(releases.entries[i].first - submitted[i])
                    .count());
        }
        state.counters["p50_ms"] = Percentile(latencies, 0.5);
        state.counters["p99_ms"] = Percentile(latencies, 0.99);
        state.counters["drawn"] = static_cast<double>(latencies.size());
        state.counters["submitted"] = kSubmissions;
        state.counters["period_ms"] = std::chrono::duration<double, std::milli>(period).count();
    }
    FK::PlatformWindowManager::RemoveDependency(window);
    LP::Terminate();
    database.RemoveEntry(LP::kDisableCPUConversionSwitch);
}
BENCHMARK(BM_OverloadLatency_UYVY_1080)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime();

}  // namespace
