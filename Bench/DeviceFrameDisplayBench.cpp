// Device frames (1920 x 1080 half floats) drawn into a 1920 x 1080 window
// through this machine's OpenCL device and the staging path, beside host
// BGRA frames of the same size in the same run: frames per second and the
// CPU time of the whole process per frame. The conversion alone (kernel and
// queue drain) is measured too, to show which step dominates.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "DK/DeviceKit.h"
#include "DK/FrameKernels.h"
#include "DK/MemoryManager.h"
#include "FK/FrameInterfaces.h"
#include "FK/HostFrameLayout.h"
#include "FK/PlatformWindowManager.h"
#include "PX/VideoFrames.h"
#include "display/DeviceConversion.h"
#include "display/FrameDisplay.h"
#include "display/FrameFamilies.h"
#include "display/TextureFormats.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/HostDisplay.h"
#include "surface/GLEntryPoints.h"
#include "surface/OpenGLSurface.h"

namespace {

using namespace qrvmediatypes;

// Times the drawing of one prepared frame over and over, with the frame built, and uploaded where
// a device is used, before the clock starts. The two display benchmarks share DrawFrames and
// differ only in device and frame, so their results can be compared directly. The third runs just
// the conversion and the queue drain. CPU time is taken around the timed loop and turned into a
// per-frame figure by Report.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
const ZL::ParamRect<float> kWhole(0, 0, 1, 1);

// User and system time of all threads together, so work on the library's own threads counts too. 1
// s 500000 us user and 250000 us system give 1.75.
double ProcessCPUSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

boost::shared_ptr<DK::Device> OpenCLDevice() {
    // The static makes the search run once; a result of no device is remembered as well. The first
    // device with a compute context wins.
    static const boost::shared_ptr<DK::Device> device = [] {
        DK::Initialize(false, true, false, true, nullptr, nullptr);
        for (int i = 0; i < DK::GetDeviceCount(); ++i)
            if (DK::GetDevice(i)->GetComputeContext()) return DK::GetDevice(i);
        return boost::shared_ptr<DK::Device>();
    }();
    return device;
}

ZL::InterfaceRef<FK::IVideoFrame> PatternFrame() {
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    PX::CreateVideoFrame(frame, kPixelFormat_BGRA_4444_8u, kWidth, kHeight,
                         kPixelAspectRatio_Square, false, false);
    const auto layout = FK::GetHostFrameLayout(kPixelFormat_BGRA_4444_8u, kWidth, kHeight);
    auto* bytes =
        static_cast<unsigned char*>(ZL::InterfaceRef<FK::IHostPixelBuffer>(frame)->GetPixels());
    // The second term shifts the pattern by one every 4099 bytes, so it does not simply repeat
    // every 256: byte 4099 is 22, where i * 7 alone would give 21.
    for (size_t i = 0; i < layout->totalBytes; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + i / 4099);
    return frame;
}

void Report(benchmark::State& state, double cpuSeconds) {
    // kIsRate divides the count by the elapsed time. The CPU figure is an average: 2 s over 500
    // frames are 4 ms.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ms_per_frame"] = cpuSeconds * 1000.0 / state.iterations();
}

// Draws frame 1:1 into a window surface made for device (may be empty).
void DrawFrames(benchmark::State& state, const boost::shared_ptr<DK::Device>& device,
                const ZL::InterfaceRef<FK::IVideoFrame>& frame) {
    // Static, so repeated calls by the benchmark library share one display connection.
    static lptest::HostDisplay host;
    LP::InitializeGLEntryPoints();
    const Window window = host.CreateWindow(0, 0, kWidth, kHeight);
    FK::PlatformWindowManager::Register(window);
    LP::OpenGLSurfaceSetup setup;
    setup.capabilities = LP::kCapabilityShaders;
    setup.makeFrameDisplay = LP::MakeFrameDisplay;
    {
        // The inner block releases the surface before the window it draws into is destroyed.
        const auto surface = LP::OpenGLSurface::Create(window, device, setup);
        ZL::InterfaceRef<ISurfacePrivate> drawing(surface);
        const auto drawOne = [&] {
            drawing->BeginDrawing();
            drawing->DrawVideoFrame(frame, kWhole, LP::kFieldDisplay_BothFields,
                                    kRenderQuality_Medium, kWhole, ZL::ParamColor<unsigned long>(0),
                                    nullptr);
            drawing->EndDrawing();
        };
        // Five untimed frames keep one-time setup work out of the figures.
        for (int warmUp = 0; warmUp < 5; ++warmUp) drawOne();
        const double cpuBefore = ProcessCPUSeconds();
        for (auto _ : state) drawOne();
        // Read before ReleaseResources, so the clean-up is not charged to the frames.
        Report(state, ProcessCPUSeconds() - cpuBefore);
        drawing->ReleaseResources();
    }
    XDestroyWindow(host.Get(), window);
    // Sends the destroy request and waits until the server has handled it, so the next run starts
    // without this window.
    XSync(host.Get(), False);
}

void BM_HostBGRA_1080(benchmark::State& state) {
    DrawFrames(state, nullptr, PatternFrame());
}

void BM_DeviceHalf_1080_Staging(benchmark::State& state) {
    const auto device = OpenCLDevice();
    if (!device) return state.SkipWithError("no OpenCL device");
    // Uploaded once, outside the timing; the loop measures only what happens to a frame already on
    // the device.
    const auto frame =
        DK::UploadFrameImmediate(device, PatternFrame(), kPixelFormat_GPU_BGRA_4444_16f,
                                 kRenderQuality_Low, ZL::ParamRect<CRect>());
    DrawFrames(state, device, frame);
}

// The device step of the staging path alone: the conversion into bytes and
// the drain of the queue.
void BM_DeviceHalf_1080_ConversionOnly(benchmark::State& state) {
    const auto device = OpenCLDevice();
    if (!device) return state.SkipWithError("no OpenCL device");
    const auto frame =
        DK::UploadFrameImmediate(device, PatternFrame(), kPixelFormat_GPU_BGRA_4444_16f,
                                 kRenderQuality_Low, ZL::ParamRect<CRect>());
    // 1920 pixels of 4 bytes are 7680 bytes before padding. The same padded value must size the
    // buffer and be passed to the conversion.
    const std::int32_t rowBytes = static_cast<std::int32_t>(
        LP::PaddedRowBytes(kWidth, LP::BytesPerPixel(GL_BGRA, GL_UNSIGNED_BYTE)));
    DK::DeviceMemoryPtr target =
        device->GetMemoryManager()->Allocate(static_cast<std::size_t>(rowBytes) * kHeight);
    const double cpuBefore = ProcessCPUSeconds();
    for (auto _ : state) {
        LP::ConvertDeviceFrame(frame, target->handle, rowBytes, GL_BGRA, GL_UNSIGNED_BYTE,
                               kRenderQuality_Low);
        // Waits for the queued kernel; without it the loop would time little more than the
        // queueing.
        device->GetComputeContext()->Finish();
    }
    Report(state, ProcessCPUSeconds() - cpuBefore);
}

// Real time is used because work done on a device or another thread does not show in the calling
// thread's CPU time.
BENCHMARK(BM_HostBGRA_1080)->UseRealTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceHalf_1080_Staging)->UseRealTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceHalf_1080_ConversionOnly)
    ->UseRealTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace
