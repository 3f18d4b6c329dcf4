// Host frame copies: conversion at 1:1 and scaling, per frame.
#include <benchmark/benchmark.h>

#include "PX/VideoFrameManipulators.h"
#include "PX/VideoFrames.h"
#include "qrvmediatypes/PixelFormats.h"

namespace {

using namespace qrvmediatypes;
using FrameRef = ZL::InterfaceRef<FK::IVideoFrame>;

// Gives the frame to the caller through a reference that PX::CreateVideoFrame fills in; no pixels
// are written here, so the copies read whatever that call leaves in the buffer.
FrameRef MakeFrame(PixelFormat format, int width, int height) {
    FrameRef frame;
    PX::CreateVideoFrame(frame, format, width, height, kPixelAspectRatio_Square, false, false);
    return frame;
}

// Both frames are made once, ahead of the timed loop, so allocation stays out of the result and
// each iteration overwrites the same destination.
void Copy(benchmark::State& state, PixelFormat from, int fromWidth, int fromHeight, PixelFormat to,
          int toWidth, int toHeight, FieldType fieldType) {
    const FrameRef src = MakeFrame(from, fromWidth, fromHeight);
    const FrameRef dst = MakeFrame(to, toWidth, toHeight);
    // The destination carries the same field type that is passed to the copy below; the source
    // keeps the one it was created with.
    dst->SetFieldType(fieldType);
    for (auto _ : state) {
        const std::int32_t status = PX::VideoFrameManipulators::CopyFrameWithFields(
            src, dst, kRenderQuality_High, fieldType);
        if (status < 0) state.SkipWithError("copy failed");
        benchmark::DoNotOptimize(status);
    }
}

BENCHMARK_CAPTURE(Copy, uyvy_to_bgra_1080, kPixelFormat_UYVY_422_8u, 1920, 1080,
                  kPixelFormat_BGRA_4444_8u, 1920, 1080, kFieldType_Progressive)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Copy, planar420_to_bgrx_1080,
                  kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709, 1920, 1080,
                  kPixelFormat_BGRX_4444_8u, 1920, 1080, kFieldType_Progressive)
    ->Unit(benchmark::kMillisecond);
// Chroma is present for every pixel here, so unlike the 4:2:2 and 4:2:0 sources none has to be
// upsampled.
BENCHMARK_CAPTURE(Copy, vuya_to_bgra_1080, kPixelFormat_VUYA_4444_8u_709, 1920, 1080,
                  kPixelFormat_BGRA_4444_8u, 1920, 1080, kFieldType_Progressive)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Copy, bgra_to_uyvy_1080, kPixelFormat_BGRA_4444_8u, 1920, 1080,
                  kPixelFormat_UYVY_422_8u_709, 1920, 1080, kFieldType_Progressive)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Copy, bgrx_to_planar420_1080, kPixelFormat_BGRX_4444_8u, 1920, 1080,
                  kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709, 1920, 1080,
                  kFieldType_Progressive)
    ->Unit(benchmark::kMillisecond);
// Same format on both sides, so this times scaling alone: 3840 / 1920 = 2 each way, four source
// pixels per destination pixel.
BENCHMARK_CAPTURE(Copy, bgra_2160_scaled_to_1080, kPixelFormat_BGRA_4444_8u, 3840, 2160,
                  kPixelFormat_BGRA_4444_8u, 1920, 1080, kFieldType_Progressive)
    ->Unit(benchmark::kMillisecond);
// Differs from uyvy_to_bgra_1080 only in field type, so comparing the two shows what that costs.
BENCHMARK_CAPTURE(Copy, uyvy_first_field_to_bgra_1080, kPixelFormat_UYVY_422_8u, 1920, 1080,
                  kPixelFormat_BGRA_4444_8u, 1920, 1080, kFieldType_UpperFieldFirst)
    ->Unit(benchmark::kMillisecond);

}  // namespace
