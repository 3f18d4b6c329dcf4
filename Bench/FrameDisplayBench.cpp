// Host frames drawn into a 1920 x 1080 window through the surface's drawing
// pass (queue, prepare, upload, convert, quad, swap): frames per second and
// the CPU time of the whole process (llvmpipe's threads included) per frame.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstring>

#include "FK/FrameInterfaces.h"
#include "FK/HostFrameLayout.h"
#include "FK/PlatformWindowManager.h"
#include "PX/VideoFrames.h"
#include "display/FrameDisplay.h"
#include "display/FrameFamilies.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/HostDisplay.h"
#include "surface/GLEntryPoints.h"
#include "surface/OpenGLSurface.h"

namespace {

using namespace qrvmediatypes;

constexpr unsigned kSurfaceWidth = 1920;
constexpr unsigned kSurfaceHeight = 1080;
const ZL::ParamRect<float> kWhole(0, 0, 1, 1);

double ProcessCPUSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A frame of the format whose bytes are a fixed, non-uniform pattern.
ZL::InterfaceRef<FK::IVideoFrame> PatternFrame(PixelFormat format, int width, int height) {
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    PX::CreateVideoFrame(frame, format, width, height, kPixelAspectRatio_Square, false, false);
    const auto layout = FK::GetHostFrameLayout(format, width, height);
    auto* bytes =
        static_cast<unsigned char*>(ZL::InterfaceRef<FK::IHostPixelBuffer>(frame)->GetPixels());
    for (size_t i = 0; i < layout->totalBytes; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + i / 4099);
    return frame;
}

void DrawFrames(benchmark::State& state, PixelFormat format, int width, int height) {
    static lptest::HostDisplay host;
    LP::InitializeGLEntryPoints();
    const Window window = host.CreateWindow(0, 0, kSurfaceWidth, kSurfaceHeight);
    FK::PlatformWindowManager::Register(window);
    LP::OpenGLSurfaceSetup setup;
    setup.capabilities = LP::kCapabilityShaders;
    setup.makeFrameDisplay = LP::MakeFrameDisplay;
    {
        const auto surface = LP::OpenGLSurface::Create(window, nullptr, setup);
        ZL::InterfaceRef<ISurfacePrivate> drawing(surface);
        const auto frame = PatternFrame(format, width, height);
        const auto drawOne = [&] {
            drawing->BeginDrawing();
            drawing->DrawVideoFrame(frame, kWhole, LP::kFieldDisplay_BothFields,
                                    kRenderQuality_Medium, kWhole, ZL::ParamColor<unsigned long>(0),
                                    nullptr);
            drawing->EndDrawing();
        };
        for (int warmUp = 0; warmUp < 10; ++warmUp) drawOne();
        const double cpuBefore = ProcessCPUSeconds();
        for (auto _ : state) drawOne();
        const double cpuSeconds = ProcessCPUSeconds() - cpuBefore;
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
        state.counters["cpu_ms_per_frame"] = cpuSeconds * 1000.0 / state.iterations();
        drawing->ReleaseResources();
    }
    XDestroyWindow(host.Get(), window);
    XSync(host.Get(), False);
}

void BM_UYVY_1080(benchmark::State& state) {
    DrawFrames(state, kPixelFormat_UYVY_422_8u_709, 1920, 1080);
}
void BM_Planar420_1080(benchmark::State& state) {
    DrawFrames(state, kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709, 1920, 1080);
}
void BM_BGRA_1080(benchmark::State& state) {
    DrawFrames(state, kPixelFormat_BGRA_4444_8u, 1920, 1080);
}
// The same without alpha: no blending.
void BM_BGRX_1080(benchmark::State& state) {
    DrawFrames(state, kPixelFormat_BGRX_4444_8u, 1920, 1080);
}
void BM_Planar420_2160_into_1080(benchmark::State& state) {
    DrawFrames(state, kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709, 3840, 2160);
}

BENCHMARK(BM_UYVY_1080)->UseRealTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Planar420_1080)->UseRealTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BGRA_1080)->UseRealTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BGRX_1080)->UseRealTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Planar420_2160_into_1080)->UseRealTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);

}  // namespace
