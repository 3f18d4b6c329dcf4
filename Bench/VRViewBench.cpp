// 360-degree views per frame: on the host, and of device frames by the
// view kernel against a round trip through the host renderer. Time is wall
// time; CPU is the whole process's (PoCL's device is this CPU).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "DK/DeviceFrameAccess.h"
#include "DK/DeviceKit.h"
#include "DK/FrameKernels.h"
#include "DK/GPUVideoFrame.h"
#include "DK/MemoryManager.h"
#include "FK/FrameInterfaces.h"
#include "PX/VideoFrames.h"
#include "SV/RenderVRView.h"
#include "SV/RenderVRViewGPU.h"
#include "SV/SphereView.h"
#include "qrvmediatypes/PixelFormats.h"

namespace {

using namespace qrvmediatypes;
using FrameRef = ZL::InterfaceRef<FK::IVideoFrame>;

constexpr int kPictureWidth = 3840, kPictureHeight = 1920;
constexpr int kBGRABytes = 4;
const ZL::ParamColor<unsigned long> kBlack = ZL::ParamColor<unsigned long>::FromBytes(0, 0, 0, 0);

FrameRef MakeFrame(int width, int height) {
    FrameRef frame;
    PX::CreateVideoFrame(frame, kPixelFormat_BGRA_4444_8u, width, height, kPixelAspectRatio_Square,
                         false, false);
    return frame;
}

// The host benchmark and both device paths draw with this one view, so their times can be
// compared.
boost::shared_ptr<SV::VRDrawContext> TurnedView() {
    const auto context = boost::shared_ptr<SV::VRDrawContext>(new SV::VRDrawContext);
    context->yaw = 35.0f;
    context->pitch = -10.0f;
    return context;
}

// The frames and the context are made before the timed loop, so an iteration holds the host
// renderer's call alone. The two numbers of an Args entry arrive as range(0) and range(1), the
// view's width and height.
void RenderView(benchmark::State& state) {
    const FrameRef src = MakeFrame(kPictureWidth, kPictureHeight);
    const FrameRef dst =
        MakeFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const auto context = TurnedView();
    for (auto _ : state) {
        const std::int32_t status = SV::RenderVRViewCPU(src, dst, kBlack, context);
        if (status < 0) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(status);
    }
}

// The static is filled on the first call, so the kits start when a device benchmark first runs and
// stay started for later ones. A failed search is remembered too: later calls return the same
// empty pointer without another try.
boost::shared_ptr<DK::Device> OpenCLDevice() {
    static const boost::shared_ptr<DK::Device> device = [] {
        DK::Initialize(false, true, false, true, nullptr, nullptr);
        SV::Initialize();
        for (int i = 0; i < DK::GetDeviceCount(); ++i)
            if (DK::GetDevice(i)->GetComputeContext()) return DK::GetDevice(i);
        return boost::shared_ptr<DK::Device>();
    }();
    return device;
}

// The device path before the view kernel: the picture read back into a
// BGRA host frame, the host view, and the view uploaded into dst.
std::int32_t RenderThroughHost(const boost::shared_ptr<DK::Device>& device, const FrameRef& src,
                               const FrameRef& dst,
                               const boost::shared_ptr<SV::VRDrawContext>& context) {
    DK::DeviceFrameAccess from, to;
    if (!DK::GetDeviceFrameAccess(src, from) || !DK::GetDeviceFrameAccess(dst, to))
        return FK::kResultFailure;
    // Rows are packed without padding: a 3840 x 1920 picture needs 15360 x 1920 = 29491200 bytes.
    // The cast makes the product a size_t one before it can overflow 32 bits.
    const std::int32_t rowBytes = from.width * kBGRABytes;
    const std::size_t bytes = static_cast<std::size_t>(rowBytes) * from.height;
    const DK::DeviceMemoryPtr staging = device->GetMemoryManager()->Allocate(bytes);
    // The allocation is tested first because the conversion's arguments already use
    // staging->handle.
    if (!staging ||
        DK::PixelFormatConvert(device, from.memory, from.rowBytes, from.format, staging->handle,
                               rowBytes, kPixelFormat_BGRX_4444_8u, from.width, from.height,
                               kRenderQuality_Max, true, nullptr) < 0)
        return FK::kResultFailure;
    std::vector<std::uint8_t> rows(bytes);
    if (from.compute->ReadBuffer(staging->handle, rows.data(), bytes) != CL_SUCCESS)
        return FK::kResultFailure;
    const FrameRef hostPicture = MakeFrame(from.width, from.height);
    // The interface reference here is a temporary; hostPicture keeps the frame alive while its
    // pixels are written.
    auto* pixels = static_cast<std::uint8_t*>(
        ZL::InterfaceRef<FK::IHostPixelBuffer>(hostPicture)->GetPixels());
    // The frame is asked for its own row distance, which need not equal rowBytes; the copy steps
    // by the one and moves the other.
    const std::int32_t hostRowBytes =
        ZL::InterfaceRef<FK::IPixelBufferLayout>(hostPicture)->GetRowBytes();
    // Staging row y goes to host row height - 1 - y: of 1920 rows, row 0 lands in 1919 and row
    // 1919 in 0. A straight copy would hand the renderer the picture upside down.
    for (std::int32_t y = 0; y < from.height; ++y)  // host rows are bottom-up
        std::memcpy(pixels + static_cast<std::size_t>(from.height - 1 - y) * hostRowBytes,
                    rows.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    const FrameRef hostView = MakeFrame(to.width, to.height);
    if (SV::RenderVRViewCPU(hostPicture, hostView, kBlack, context) < 0) return FK::kResultFailure;
    const FrameRef deviceView =
        DK::UploadFrameImmediate(device, hostView, to.format, kRenderQuality_Max, {});
    if (!deviceView || DK::CopyFrame(deviceView, dst, kRenderQuality_Max) < 0)
        return FK::kResultFailure;
    // Device work is queued, so without this wait the clock could stop before the copy into dst
    // has run.
    return to.compute->Finish() == CL_SUCCESS ? FK::kResultOK : FK::kResultFailure;
}

// Has the signature of RenderThroughHost so that either can be DeviceView's template argument, and
// ends with the same wait, so both are timed up to a finished view. A negative status is passed on
// without waiting.
std::int32_t RenderWithKernel(const boost::shared_ptr<DK::Device>& device, const FrameRef& src,
                              const FrameRef& dst,
                              const boost::shared_ptr<SV::VRDrawContext>& context) {
    const std::int32_t status = SV::RenderVRViewGPU(device, src, dst, kBlack, context);
    if (status < 0) return status;
    return device->GetComputeContext()->Finish() == CL_SUCCESS ? FK::kResultOK : FK::kResultFailure;
}

// A half-float 3840 x 1920 picture into a half-float view of range(0) x
// range(1), through render.
template <std::int32_t (*Render)(const boost::shared_ptr<DK::Device>&, const FrameRef&,
                                 const FrameRef&, const boost::shared_ptr<SV::VRDrawContext>&)>
void DeviceView(benchmark::State& state) {
    const auto device = OpenCLDevice();
    if (!device) return state.SkipWithError("no OpenCL device");
    const FrameRef picture =
        DK::UploadFrameImmediate(device, MakeFrame(kPictureWidth, kPictureHeight),
                                 kPixelFormat_GPU_BGRA_4444_16f, kRenderQuality_Max, {});
    FrameRef view;
    if (!picture ||
        DK::CreateGPUVideoFrame(view, device, kPixelFormat_GPU_BGRA_4444_16f,
                                static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                kPixelAspectRatio_Square, kFieldType_Progressive,
                                ZL::ParamPoint<CPoint>(0, 0), 0, 0, nullptr, nullptr) < 0)
        return state.SkipWithError("no device frames");
    const auto context = TurnedView();
    // The first call builds the program.
    if (Render(device, picture, view, context) < 0) return state.SkipWithError("render failed");
    // Render waits for the device before it reports success, so finished iterations leave no work
    // behind in the queue for the next one to pay for.
    for (auto _ : state)
        if (Render(device, picture, view, context) < 0) state.SkipWithError("render failed");
}

void DeviceViewThroughHost(benchmark::State& state) {
    DeviceView<RenderThroughHost>(state);
}
void DeviceViewKernel(benchmark::State& state) {
    DeviceView<RenderWithKernel>(state);
}

BENCHMARK(RenderView)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
// Wall time is the measure because the device may work on other threads while the caller waits;
// the process-wide CPU time counts those threads too. This path has one size, to be read against
// the kernel's 1920 x 1080 run.
BENCHMARK(DeviceViewThroughHost)
    ->Args({1920, 1080})
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DeviceViewKernel)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
