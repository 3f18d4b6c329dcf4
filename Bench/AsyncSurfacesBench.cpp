// Host frames drawn on one and on four 1920 x 1080 surfaces through the
// started library's asynchronous API, as a host with a player per surface
// draws: each surface is handed its next frame as soon as the one before
// has been shown. A frame's last reference goes on the display thread
// after the pass that showed it has been presented; that release counts
// it as shown. Reported per case: fps (frames shown on all surfaces per
// second) and cpu_ms_per_frame (the process's CPU per frame shown). The
// argument is the number of surfaces; the CPU path is the default on this
// machine's software renderer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "FK/FrameInterfaces.h"
#include "FK/HostFrameLayout.h"
#include "FK/PlatformWindowManager.h"
#include "ProcessCPU.h"
#include "api/Lumenpane.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/ExecutorControl.h"
#include "support/HostDisplay.h"
#include "support/ProgressiveFrame.h"

namespace {

using Clock = std::chrono::steady_clock;
using qrvmediatypes::PixelFormat;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kWarmUpFrames = 10;
constexpr std::chrono::seconds kRunTime{3};
const ZL::ParamRect<float> kWhole(0, 0, 1, 1);

using lpbench::ProcessCPUSeconds;

// Which surfaces have a frame out, and the frames shown.
struct Showings {
    std::mutex lock;
    std::condition_variable released;
    std::thread::id displayThread;
    std::vector<bool> out;
    long shown = 0;
};

// A frame over shared pixels that notes its release for its surface.
class HandedFrame : public lptest::ProgressiveFrame<FK::IHostPixelBuffer, FK::IPixelBufferLayout> {
public:
    HandedFrame(PixelFormat format, unsigned char* pixels, Showings& showings, std::size_t surface)
        : mFormat(format), mPixels(pixels), mShowings(showings), mSurface(surface) {}
    ~HandedFrame() override {
        const std::lock_guard<std::mutex> guard(mShowings.lock);
        if (std::this_thread::get_id() == mShowings.displayThread) ++mShowings.shown;
        mShowings.out[mSurface] = false;
        mShowings.released.notify_all();
    }

    ZL::ParamRect<CRect> GetBounds() const override { return {0, 0, kWidth, kHeight}; }
    qrvmediatypes::PixelAspectRatio GetPixelAspectRatio() const override { return {}; }
    PixelFormat GetPixelFormat() const override { return mFormat; }
    void* GetPixels() const override { return mPixels; }
    std::int32_t GetRowBytes() const override {
        return static_cast<std::int32_t>(
            FK::GetHostFrameLayout(mFormat, kWidth, kHeight)->planes[0].rowBytes);
    }

private:
    PixelFormat mFormat;
    unsigned char* mPixels;
    Showings& mShowings;
    std::size_t mSurface;
};

// Hands every surface without a frame out its next one, at least once and
// then until the time is up; waits for the last ones to go. Answers the
// frames shown.
long ShowFrames(const std::vector<ZL::InterfaceRef<ISurface>>& surfaces, PixelFormat format,
                unsigned char* pixels, Showings& showings, Clock::time_point until) {
    std::unique_lock<std::mutex> lock(showings.lock);
    const long before = showings.shown;
    do {
        for (std::size_t i = 0; i < surfaces.size(); ++i) {
            if (showings.out[i]) continue;
            showings.out[i] = true;
            lock.unlock();
            LP::DrawVideoFrameAsync(
                surfaces[i],
                ZL::InterfaceRef<FK::IVideoFrame>(new HandedFrame(format, pixels, showings, i)),
                kWhole, LP::kFieldDisplay_BothFields, qrvmediatypes::kRenderQuality_Medium, kWhole,
                ZL::ParamColor<unsigned long>(0), nullptr);
            lock.lock();
        }
        showings.released.wait(lock, [&] {
            for (const bool out : showings.out) {
                if (!out) return true;
            }
            return false;
        });
    } while (Clock::now() < until);
    showings.released.wait(lock, [&] {
        for (const bool out : showings.out) {
            if (out) return false;
        }
        return true;
    });
    return showings.shown - before;
}

void DrawAsync(benchmark::State& state, PixelFormat format) {
    const int count = static_cast<int>(state.range(0));
    LP::Initialize();
    lptest::HostDisplay host;
    const auto layout = FK::GetHostFrameLayout(format, kWidth, kHeight);
    std::vector<unsigned char> pixels(layout->totalBytes);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 7 + i / 4099);
    std::vector<Window> windows;
    Showings showings;
    showings.out.assign(count, false);
    {
        std::vector<ZL::InterfaceRef<ISurface>> surfaces;
        for (int i = 0; i < count; ++i) {
            windows.push_back(host.CreateWindow(0, 0, kWidth, kHeight));
            FK::PlatformWindowManager::Register(windows.back());
            surfaces.push_back(LP::CreateLumenpane(windows.back(), nullptr));
        }
        lptest::RunOn(surfaces[0]->GetExecutor(),
                      [&] { showings.displayThread = std::this_thread::get_id(); });
        ShowFrames(surfaces, format, pixels.data(), showings, Clock::now());
        for (int i = 0; i < kWarmUpFrames; ++i)
            ShowFrames(surfaces, format, pixels.data(), showings, Clock::now());
        for (auto _ : state) {
            const double cpuBefore = ProcessCPUSeconds();
            const Clock::time_point start = Clock::now();
            const long shown =
                ShowFrames(surfaces, format, pixels.data(), showings, start + kRunTime);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            state.SetIterationTime(seconds);
            state.counters["fps"] = shown / seconds;
            state.counters["cpu_ms_per_frame"] = (ProcessCPUSeconds() - cpuBefore) * 1000.0 / shown;
        }
    }
    for (const Window window : windows) {
        FK::PlatformWindowManager::RemoveDependency(window);
        XDestroyWindow(host.Get(), window);
    }
    XSync(host.Get(), False);
    LP::Terminate();
}

void BM_AsyncUYVY_1080(benchmark::State& state) {
    DrawAsync(state, qrvmediatypes::kPixelFormat_UYVY_422_8u_709);
}
void BM_AsyncPlanar420_1080(benchmark::State& state) {
    DrawAsync(state, qrvmediatypes::kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709);
}

BENCHMARK(BM_AsyncUYVY_1080)->Arg(1)->Arg(4)->Iterations(1)->UseManualTime();
BENCHMARK(BM_AsyncPlanar420_1080)->Arg(1)->Arg(4)->Iterations(1)->UseManualTime();

}  // namespace
