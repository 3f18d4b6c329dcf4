// Host frames, and device frames through the staging path, drawn into a
// 1920 x 1080 window through the surface's drawing pass (queue, prepare,
// upload, convert, quad or blit, swap): frames per second and the CPU time
// of the whole process (llvmpipe's and the OpenCL driver's threads
// included) per frame. Host-frame cases take the drawing path as their
// argument: /0 the GLSL programs (LP.DisableCPUConversion set), /1 CPU
// conversion and blit; /4 draws four surfaces of four windows, one frame
// each per iteration, on the CPU path (fps counts frames of all four).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstring>
#include <utility>
#include <vector>

#include "DK/DeviceKit.h"
#include "DK/FrameKernels.h"
#include "DK/MemoryManager.h"
#include "FK/FrameInterfaces.h"
#include "FK/HostFrameLayout.h"
#include "FK/PlatformWindowManager.h"
#include "PX/VideoFrames.h"
#include "display/ConversionPath.h"
#include "display/DeviceConversion.h"
#include "display/FrameDisplay.h"
#include "display/TextureFormats.h"
#include "programs/FrameFamilies.h"
#include "qrvcore/debug/DebugDatabase.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/BytesFrame.h"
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

// The benchmark argument of the host-frame cases.
constexpr int kShaderPath = 0;
constexpr int kCPUPath = 1;
constexpr int kFourSurfaces = 4;

// Chooses the drawing path of the displays made while it lives.
class ScopedPath {
public:
    explicit ScopedPath(int path) {
        auto& database = qrvcore::debug::DebugDatabase::Instance();
        if (path == kShaderPath) {
            database.SetEntry(LP::kDisableCPUConversionSwitch, "true");
        } else {
            database.RemoveEntry(LP::kDisableCPUConversionSwitch);
        }
    }
    ~ScopedPath() {
        qrvcore::debug::DebugDatabase::Instance().RemoveEntry(LP::kDisableCPUConversionSwitch);
    }
};

// A packed 4:2:2 frame whose rows are exactly two bytes a pixel, of a fixed
// pattern: an odd width ends each row with half a pair.
ZL::InterfaceRef<FK::IVideoFrame> TightRowsFrame(PixelFormat format, int width, int height) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(2 * width) * height);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + i / 4099);
    return lptest::BytesFrame::Make(format, width, height, 2 * width, std::move(bytes));
}

// Draws frame 1:1 at quality into one window surface made for device (may
// be empty), or four for kFourSurfaces, one frame each per iteration, on
// the path the argument names.
void DrawFrame(benchmark::State& state, const boost::shared_ptr<DK::Device>& device,
               const ZL::InterfaceRef<FK::IVideoFrame>& frame, int path = kCPUPath,
               RenderQuality quality = kRenderQuality_Medium) {
    static lptest::HostDisplay host;
    LP::InitializeGLEntryPoints();
    const ScopedPath chosen(path);
    const int count = path == kFourSurfaces ? 4 : 1;
    std::vector<Window> windows;
    std::vector<ZL::InterfaceRef<ISurfacePrivate>> surfaces;
    LP::OpenGLSurfaceSetup setup;
    setup.capabilities = LP::kCapabilityShaders;
    setup.makeFrameDisplay = LP::MakeFrameDisplay;
    for (int i = 0; i < count; ++i) {
        windows.push_back(host.CreateWindow(0, 0, kSurfaceWidth, kSurfaceHeight));
        FK::PlatformWindowManager::Register(windows.back());
        surfaces.emplace_back(LP::OpenGLSurface::Create(windows.back(), device, setup));
    }
    const auto drawOne = [&] {
        for (const auto& drawing : surfaces) {
            drawing->BeginDrawing();
            drawing->DrawVideoFrame(frame, kWhole, LP::kFieldDisplay_BothFields, quality, kWhole,
                                    ZL::ParamColor<unsigned long>(0), nullptr);
            drawing->EndDrawing();
        }
    };
    for (int warmUp = 0; warmUp < 10; ++warmUp) drawOne();
    const double cpuBefore = ProcessCPUSeconds();
    for (auto _ : state) drawOne();
    const double cpuSeconds = ProcessCPUSeconds() - cpuBefore;
    const double frames = static_cast<double>(state.iterations()) * count;
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["cpu_ms_per_frame"] = cpuSeconds * 1000.0 / frames;
    for (const auto& drawing : surfaces) drawing->ReleaseResources();
    surfaces.clear();
    for (const Window window : windows) XDestroyWindow(host.Get(), window);
    XSync(host.Get(), False);
}

void DrawFrames(benchmark::State& state, PixelFormat format, int width, int height,
                RenderQuality quality = kRenderQuality_Medium) {
    DrawFrame(state, nullptr, PatternFrame(format, width, height), static_cast<int>(state.range(0)),
              quality);
}

boost::shared_ptr<DK::Device> OpenCLDevice() {
    static const boost::shared_ptr<DK::Device> device = [] {
        DK::Initialize(false, true, false, true, nullptr, nullptr);
        for (int i = 0; i < DK::GetDeviceCount(); ++i)
            if (DK::GetDevice(i)->GetComputeContext()) return DK::GetDevice(i);
        return boost::shared_ptr<DK::Device>();
    }();
    return device;
}

// A 1920 x 1080 half-float device frame made from the BGRA pattern.
ZL::InterfaceRef<FK::IVideoFrame> DeviceHalfFrame(const boost::shared_ptr<DK::Device>& device) {
    return DK::UploadFrameImmediate(device, PatternFrame(kPixelFormat_BGRA_4444_8u, 1920, 1080),
                                    kPixelFormat_GPU_BGRA_4444_16f, kRenderQuality_Low,
                                    ZL::ParamRect<CRect>());
}

void BM_UYVY_1080(benchmark::State& state) {
    DrawFrames(state, kPixelFormat_UYVY_422_8u_709, 1920, 1080);
}
// The player's quality, for its comparison script.
void BM_UYVY_1080_High(benchmark::State& state) {
    DrawFrames(state, kPixelFormat_UYVY_422_8u_709, 1920, 1080, kRenderQuality_High);
}
void BM_Planar420_1080(benchmark::State& state) {
    DrawFrames(state, kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709, 1920, 1080);
}
// At high quality planar chroma is interpolated at its siting; compare
// with the medium-quality runs above, whose chroma is read nearest.
void BM_Planar420_1080_High(benchmark::State& state) {
    DrawFrames(state, kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709, 1920, 1080,
               kRenderQuality_High);
}
void BM_Planar420_MPEG4_1080(benchmark::State& state) {
    DrawFrames(state, kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_709, 1920, 1080);
}
void BM_Planar420_MPEG4_1080_High(benchmark::State& state) {
    DrawFrames(state, kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_709, 1920, 1080,
               kRenderQuality_High);
}
void BM_Planar420_Fields_1080(benchmark::State& state) {
    DrawFrames(state, kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709, 1920, 1080);
}
void BM_Planar420_Fields_1080_High(benchmark::State& state) {
    DrawFrames(state, kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709, 1920, 1080,
               kRenderQuality_High);
}
// An odd width whose rows hold whole pairs, and the same width in two
// bytes a pixel, copied into whole pairs before the upload.
void BM_UYVY_1919(benchmark::State& state) {
    DrawFrames(state, kPixelFormat_UYVY_422_8u_709, 1919, 1080);
}
void BM_UYVY_1919_TightRows(benchmark::State& state) {
    DrawFrame(state, nullptr, TightRowsFrame(kPixelFormat_UYVY_422_8u_709, 1919, 1080));
}
void BM_BGRA_1080(benchmark::State& state) {
    DrawFrames(state, kPixelFormat_BGRA_4444_8u, 1920, 1080);
}
// The same without alpha: no blending.
void BM_BGRX_1080(benchmark::State& state) {
    DrawFrames(state, kPixelFormat_BGRX_4444_8u, 1920, 1080);
}
// BGRA whose every alpha is 255, as decoded pictures without transparency
// come (the peers' BGRA clip).
void DrawOpaqueBGRA(benchmark::State& state, RenderQuality quality) {
    const auto frame = PatternFrame(kPixelFormat_BGRA_4444_8u, 1920, 1080);
    auto* bytes =
        static_cast<unsigned char*>(ZL::InterfaceRef<FK::IHostPixelBuffer>(frame)->GetPixels());
    for (size_t i = 3; i < 1920u * 1080u * 4u; i += 4) bytes[i] = 255;
    DrawFrame(state, nullptr, frame, static_cast<int>(state.range(0)), quality);
}
void BM_BGRA_Opaque_1080(benchmark::State& state) {
    DrawOpaqueBGRA(state, kRenderQuality_Medium);
}
void BM_BGRA_Opaque_1080_High(benchmark::State& state) {
    DrawOpaqueBGRA(state, kRenderQuality_High);
}
void BM_Planar420_2160_into_1080(benchmark::State& state) {
    DrawFrames(state, kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709, 3840, 2160);
}
void BM_Planar420_2160_into_1080_High(benchmark::State& state) {
    DrawFrames(state, kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709, 3840, 2160,
               kRenderQuality_High);
}

// Host frames on a surface made with this machine's OpenCL device.
void BM_UYVY_1080_OnDeviceSurface(benchmark::State& state) {
    const auto device = OpenCLDevice();
    if (!device) return state.SkipWithError("no OpenCL device");
    DrawFrame(state, device, PatternFrame(kPixelFormat_UYVY_422_8u_709, 1920, 1080));
}
void BM_Planar420_1080_OnDeviceSurface(benchmark::State& state) {
    const auto device = OpenCLDevice();
    if (!device) return state.SkipWithError("no OpenCL device");
    DrawFrame(state, device,
              PatternFrame(kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709, 1920, 1080));
}

// Device frames through this machine's OpenCL device, which shares
// nothing with OpenGL: conversion into bytes, copy into staging memory,
// map, upload. Compare with BM_BGRA_1080 of the same run.
void BM_DeviceHalf_1080_Staging(benchmark::State& state) {
    const auto device = OpenCLDevice();
    if (!device) return state.SkipWithError("no OpenCL device");
    DrawFrame(state, device, DeviceHalfFrame(device));
}

// The device step of the staging path alone: the conversion kernel and the
// drain of the queue.
void BM_DeviceHalf_1080_ConversionOnly(benchmark::State& state) {
    const auto device = OpenCLDevice();
    if (!device) return state.SkipWithError("no OpenCL device");
    const auto frame = DeviceHalfFrame(device);
    const std::int32_t rowBytes = static_cast<std::int32_t>(
        LP::PaddedRowBytes(1920, LP::BytesPerPixel(GL_BGRA, GL_UNSIGNED_BYTE)));
    DK::DeviceMemoryPtr target =
        device->GetMemoryManager()->Allocate(static_cast<std::size_t>(rowBytes) * 1080);
    const double cpuBefore = ProcessCPUSeconds();
    for (auto _ : state) {
        LP::ConvertDeviceFrame(frame, target->handle, rowBytes, GL_BGRA, GL_UNSIGNED_BYTE,
                               kRenderQuality_Low);
        device->GetComputeContext()->Finish();
    }
    state.counters["cpu_ms_per_frame"] =
        (ProcessCPUSeconds() - cpuBefore) * 1000.0 / state.iterations();
}

BENCHMARK(BM_UYVY_1080)
    ->Arg(kShaderPath)
    ->Arg(kCPUPath)
    ->Arg(kFourSurfaces)
    ->UseRealTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UYVY_1080_High)
    ->Arg(kShaderPath)
    ->Arg(kCPUPath)
    ->UseRealTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Planar420_1080)
    ->Arg(kShaderPath)
    ->Arg(kCPUPath)
    ->Arg(kFourSurfaces)
    ->UseRealTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Planar420_1080_High)
    ->Arg(kShaderPath)
    ->Arg(kCPUPath)
    ->UseRealTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Planar420_MPEG4_1080)
    ->Arg(kShaderPath)
    ->Arg(kCPUPath)
    ->UseRealTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Planar420_MPEG4_1080_High)
    ->Arg(kShaderPath)
    ->Arg(kCPUPath)
    ->UseRealTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Planar420_Fields_1080)
    ->Arg(kShaderPath)
    ->Arg(kCPUPath)
    ->UseRealTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Planar420_Fields_1080_High)
    ->Arg(kShaderPath)
    ->Arg(kCPUPath)
    ->UseRealTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UYVY_1919)
    ->Arg(kShaderPath)
    ->Arg(kCPUPath)
    ->UseRealTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UYVY_1919_TightRows)->UseRealTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BGRA_1080)
    ->Arg(kShaderPath)
    ->Arg(kCPUPath)
    ->UseRealTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BGRX_1080)
    ->Arg(kShaderPath)
    ->Arg(kCPUPath)
    ->UseRealTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BGRA_Opaque_1080)
    ->Arg(kShaderPath)
    ->Arg(kCPUPath)
    ->UseRealTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BGRA_Opaque_1080_High)
    ->Arg(kShaderPath)
    ->Arg(kCPUPath)
    ->UseRealTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Planar420_2160_into_1080)
    ->Arg(kShaderPath)
    ->Arg(kCPUPath)
    ->UseRealTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Planar420_2160_into_1080_High)
    ->Arg(kShaderPath)
    ->Arg(kCPUPath)
    ->UseRealTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UYVY_1080_OnDeviceSurface)->UseRealTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Planar420_1080_OnDeviceSurface)
    ->UseRealTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceHalf_1080_Staging)->UseRealTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceHalf_1080_ConversionOnly)
    ->UseRealTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace
