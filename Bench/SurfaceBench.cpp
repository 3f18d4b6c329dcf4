// The asynchronous drawing calls through the started library: the cost of
// submitting frame requests from 1, 4 and 16 host threads to one surface
// (calls per second; waiting requests coalesce), and asynchronous clears
// with presents of a 1920 x 1080 surface (presents per second), to set
// beside the bare GLX clear + swap loop of the peer baselines.
#include <benchmark/benchmark.h>

#include "FK/PlatformWindowManager.h"
#include "PX/VideoFrames.h"
#include "api/Lumenpane.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/ExecutorControl.h"
#include "support/HostDisplay.h"

namespace {

using Colour = ZL::ParamColor<unsigned long>;

constexpr unsigned kWidth = 1920;
constexpr unsigned kHeight = 1080;
// Clears posted before the benchmark waits for the display thread: the queue
// stays short while presents run back to back.
constexpr int kClearsInFlight = 16;
const ZL::ParamRect<float> kWhole(0, 0, 1, 1);

// The started library with one surface on a 1920 x 1080 host window, for
// the whole program.
struct StartedSurface {
    StartedSurface() {
        LP::Initialize();
        window = host.CreateWindow(0, 0, kWidth, kHeight);
        FK::PlatformWindowManager::Register(window);
        surface = LP::CreateLumenpane(window, nullptr);
        PX::CreateVideoFrame(frame, qrvmediatypes::kPixelFormat_BGRA_4444_8u, 64, 36,
                             qrvmediatypes::kPixelAspectRatio_Square, false, false);
    }
    ~StartedSurface() {
        frame.reset();
        surface.reset();
        LP::Terminate();
    }
    void Settle() const {
        lptest::RunOn(surface->GetExecutor(), [] {});
    }

    lptest::HostDisplay host;
    Window window = 0;
    ZL::InterfaceRef<ISurface> surface;
    ZL::InterfaceRef<FK::IVideoFrame> frame;
};

StartedSurface& Started() {
    static StartedSurface started;
    return started;
}

void BM_DrawVideoFrameAsyncSubmission(benchmark::State& state) {
    StartedSurface& started = Started();
    if (state.thread_index() == 0) started.Settle();
    for (auto _ : state) {
        LP::DrawVideoFrameAsync(started.surface, started.frame, kWhole,
                                LP::kFieldDisplay_BothFields, qrvmediatypes::kRenderQuality_High,
                                kWhole, Colour(), nullptr);
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) started.Settle();
}
BENCHMARK(BM_DrawVideoFrameAsyncSubmission)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();

void BM_AsyncClearAndPresent1080(benchmark::State& state) {
    StartedSurface& started = Started();
    started.Settle();
    int inFlight = 0;
    unsigned char shade = 0;
    for (auto _ : state) {
        LP::ClearSurfaceAsync(started.surface, Colour::FromBytes(shade, 64, 128, 255));
        ++shade;
        if (++inFlight == kClearsInFlight) {
            started.Settle();
            inFlight = 0;
        }
    }
    started.Settle();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AsyncClearAndPresent1080)->UseRealTime()->MinTime(3.0);

// The same pass run in a loop on the display thread itself: the present
// without the asynchronous hand-over.
void BM_SessionClearAndPresentOnDisplayThread1080(benchmark::State& state) {
    StartedSurface& started = Started();
    started.Settle();
    lptest::RunOn(started.surface->GetExecutor(), [&] {
        unsigned char shade = 0;
        for (auto _ : state) {
            LP::DrawingSession session(started.surface);
            session.DrawFilledRectangle(Colour::FromBytes(++shade, 64, 128, 255), {});
        }
    });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SessionClearAndPresentOnDisplayThread1080)->UseRealTime()->MinTime(3.0);

}  // namespace
