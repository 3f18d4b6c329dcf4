// Host rendering of 360-degree views, per frame.
#include <benchmark/benchmark.h>

#include "PX/VideoFrames.h"
#include "SV/RenderVRView.h"
#include "qrvmediatypes/PixelFormats.h"

namespace {

using namespace qrvmediatypes;
using FrameRef = ZL::InterfaceRef<FK::IVideoFrame>;

FrameRef MakeFrame(int width, int height) {
    FrameRef frame;
    PX::CreateVideoFrame(frame, kPixelFormat_BGRA_4444_8u, width, height, kPixelAspectRatio_Square,
                         false, false);
    return frame;
}

// The two range arguments are the output width and height; the source stays 3840 x 1920. Frames
// and view are set up once, outside the timed loop.
void RenderView(benchmark::State& state) {
    const FrameRef src = MakeFrame(3840, 1920);
    const FrameRef dst =
        MakeFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const auto context = boost::shared_ptr<SV::VRDrawContext>(new SV::VRDrawContext);
    // Only these two angles are set; the rest of the context stays as constructed.
    context->yaw = 35.0f;
    context->pitch = -10.0f;
    for (auto _ : state) {
        const std::int32_t status = SV::RenderVRViewCPU(
            src, dst, ZL::ParamColor<unsigned long>::FromBytes(0, 0, 0, 0), context);
        if (status < 0) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(status);
    }
}

// Each Args pair is a separate run: 921,600 and 2,073,600 output pixels, a ratio of 2.25.
BENCHMARK(RenderView)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace
