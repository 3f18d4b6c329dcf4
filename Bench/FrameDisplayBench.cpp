// Host frames, and device frames through the staging path, drawn into a
// 1920 x 1080 window through the surface's drawing pass (queue, prepare,
// upload, convert, quad or blit, swap): frames per second and the CPU time
// of the whole process (llvmpipe's and the OpenCL driver's threads
// included) per frame. Host-frame cases take the drawing path as their
// argument: /0 the GLSL programs (LP.DisableCPUConversion set), /1 CPU
// conversion and blit; /4 draws four surfaces of four windows, one frame
// each per iteration, on the CPU path (fps counts frames of all four).
#include <benchmark/benchmark.h>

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
#include "ProcessCPU.h"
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

using lpbench::ProcessCPUSeconds;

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
// the path the argument names; with others, frame and others in turn.
void DrawFrame(benchmark::State& state, const boost::shared_ptr<DK::Device>& device,
               const ZL::InterfaceRef<FK::IVideoFrame>& frame, int path = kCPUPath,
               RenderQuality quality = kRenderQuality_Medium,
               const std::vector<ZL::InterfaceRef<FK::IVideoFrame>>& others = {}) {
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
    std::size_t turn = 0;
    const auto drawOne = [&] {
        const std::size_t next = turn++ % (others.size() + 1);
        const auto& drawn = next == 0 ? frame : others[next - 1];
        for (const auto& drawing : surfaces) {
            drawing->BeginDrawing();
            drawing->DrawVideoFrame(drawn, kWhole, LP::kFieldDisplay_BothFields, quality, kWhole,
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

// A host-frame case: pattern frames of format and size drawn at quality on
// each path of kPaths, one frame again and again or `frames` distinct ones
// in turn. Opaque BGRA holds alpha 255 throughout, as decoded pictures
// without transparency come (the peers' BGRA clip).
struct HostCase {
    const char* name;
    PixelFormat format;
    int width;
    int height;
    RenderQuality quality;
    bool opaque;
    std::vector<int> paths;
    int frames = 1;
};

const std::vector<int> kBothPaths{kShaderPath, kCPUPath};
const std::vector<int> kBothPathsAndFour{kShaderPath, kCPUPath, kFourSurfaces};

// The _High cases are the player's quality, for its comparison script; at
// high quality planar chroma is interpolated at its siting, at medium it
// is read nearest. They draw kPlayerFrames distinct frames in turn, as a
// player's pictures come from memory one after another: one frame drawn
// again stays in the processor's cache (with 8 frames, 5-20 % more CPU a
// frame on this machine). 1919 is an odd width whose rows hold whole
// pairs.
constexpr int kPlayerFrames = 8;
const HostCase kHostCases[] = {
    {"BM_UYVY_1080", kPixelFormat_UYVY_422_8u_709, 1920, 1080, kRenderQuality_Medium, false,
     kBothPathsAndFour},
    {"BM_UYVY_1080_High", kPixelFormat_UYVY_422_8u_709, 1920, 1080, kRenderQuality_High, false,
     kBothPaths, kPlayerFrames},
    {"BM_Planar420_1080", kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709, 1920, 1080,
     kRenderQuality_Medium, false, kBothPathsAndFour},
    {"BM_Planar420_1080_High", kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709, 1920, 1080,
     kRenderQuality_High, false, kBothPaths, kPlayerFrames},
    {"BM_Planar420_MPEG4_1080", kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_709, 1920, 1080,
     kRenderQuality_Medium, false, kBothPaths},
    {"BM_Planar420_MPEG4_1080_High", kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_709, 1920,
     1080, kRenderQuality_High, false, kBothPaths, kPlayerFrames},
    {"BM_Planar420_Fields_1080", kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709, 1920, 1080,
     kRenderQuality_Medium, false, kBothPaths},
    {"BM_Planar420_Fields_1080_High", kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709, 1920,
     1080, kRenderQuality_High, false, kBothPaths, kPlayerFrames},
    {"BM_UYVY_1919", kPixelFormat_UYVY_422_8u_709, 1919, 1080, kRenderQuality_Medium, false,
     kBothPaths},
    {"BM_BGRA_1080", kPixelFormat_BGRA_4444_8u, 1920, 1080, kRenderQuality_Medium, false,
     kBothPaths},
    // Without alpha: no blending.
    {"BM_BGRX_1080", kPixelFormat_BGRX_4444_8u, 1920, 1080, kRenderQuality_Medium, false,
     kBothPaths},
    {"BM_BGRA_Opaque_1080", kPixelFormat_BGRA_4444_8u, 1920, 1080, kRenderQuality_Medium, true,
     kBothPaths},
    {"BM_BGRA_Opaque_1080_High", kPixelFormat_BGRA_4444_8u, 1920, 1080, kRenderQuality_High, true,
     kBothPaths, kPlayerFrames},
    {"BM_Planar420_2160_into_1080", kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709, 3840,
     2160, kRenderQuality_Medium, false, kBothPaths},
    {"BM_Planar420_2160_into_1080_High", kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709,
     3840, 2160, kRenderQuality_High, false, kBothPaths, kPlayerFrames},
};

// The case's frame number index: the pattern, its first byte the index
// (a colour sample in every format), alpha 255 when opaque.
ZL::InterfaceRef<FK::IVideoFrame> HostCaseFrame(const HostCase& c, int index) {
    const auto frame = PatternFrame(c.format, c.width, c.height);
    auto* bytes =
        static_cast<unsigned char*>(ZL::InterfaceRef<FK::IHostPixelBuffer>(frame)->GetPixels());
    bytes[0] = static_cast<unsigned char>(index);
    if (c.opaque)
        for (size_t i = 3; i < static_cast<size_t>(c.width) * c.height * 4u; i += 4) bytes[i] = 255;
    return frame;
}

void DrawHostCase(benchmark::State& state, const HostCase& c) {
    std::vector<ZL::InterfaceRef<FK::IVideoFrame>> others;
    for (int index = 1; index < c.frames; ++index) others.push_back(HostCaseFrame(c, index));
    DrawFrame(state, nullptr, HostCaseFrame(c, 0), static_cast<int>(state.range(0)), c.quality,
              others);
}

// The same width as BM_UYVY_1919 in two bytes a pixel, copied into whole
// pairs before the upload.
void BM_UYVY_1919_TightRows(benchmark::State& state) {
    DrawFrame(state, nullptr, TightRowsFrame(kPixelFormat_UYVY_422_8u_709, 1919, 1080));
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

// Every case runs for at least 3 s of wall time, reported in milliseconds.
benchmark::internal::Benchmark* Timed(benchmark::internal::Benchmark* benchmark) {
    return benchmark->UseRealTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);
}

const bool kCasesRegistered = [] {
    for (const HostCase& c : kHostCases) {
        auto* benchmark = benchmark::RegisterBenchmark(
            c.name, [&c](benchmark::State& state) { DrawHostCase(state, c); });
        for (const int path : c.paths) benchmark->Arg(path);
        Timed(benchmark);
    }
    const std::pair<const char*, void (*)(benchmark::State&)> others[] = {
        {"BM_UYVY_1919_TightRows", BM_UYVY_1919_TightRows},
        {"BM_UYVY_1080_OnDeviceSurface", BM_UYVY_1080_OnDeviceSurface},
        {"BM_Planar420_1080_OnDeviceSurface", BM_Planar420_1080_OnDeviceSurface},
        {"BM_DeviceHalf_1080_Staging", BM_DeviceHalf_1080_Staging},
        {"BM_DeviceHalf_1080_ConversionOnly", BM_DeviceHalf_1080_ConversionOnly},
    };
    for (const auto& [name, function] : others) Timed(benchmark::RegisterBenchmark(name, function));
    return true;
}();

}  // namespace
