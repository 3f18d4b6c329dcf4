// Reading and writing host-frame samples by picture position, worked out
// from the stored layouts directly: 4:4:4 rows bottom-up, 4:2:2 pairs and
// planar planes top-down.
#pragma once

#include <array>
#include <cstdint>

#include "FK/FrameInterfaces.h"
#include "FK/IVideoFrame.h"
#include "PX/VideoFrames.h"
#include "RC/RasterCore.h"
#include "qrvmediatypes/PixelFormats.h"

namespace frametest {

using FrameRef = ZL::InterfaceRef<FK::IVideoFrame>;
using Bytes4 = std::array<int, 4>;

inline FrameRef MakeFrame(
    qrvmediatypes::PixelFormat format, std::int32_t width, std::int32_t height,
    qrvmediatypes::FieldType fieldType = qrvmediatypes::kFieldType_Progressive) {
    FrameRef frame;
    PX::CreateVideoFrame(frame, format, width, height, qrvmediatypes::kPixelAspectRatio_Square,
                         false, false);
    if (frame) frame->SetFieldType(fieldType);
    return frame;
}

inline std::uint8_t* Base(const FrameRef& frame) {
    return static_cast<std::uint8_t*>(ZL::InterfaceRef<FK::IHostPixelBuffer>(frame)->GetPixels());
}
inline std::int32_t RowBytes(const FrameRef& frame) {
    return ZL::InterfaceRef<FK::IPixelBufferLayout>(frame)->GetRowBytes();
}
inline std::int32_t Height(const FrameRef& frame) {
    return frame->GetBounds().Height();
}

// The four bytes of pixel (x, y) of a packed 4:4:4 frame; row y from the top
// is stored height - 1 - y rows after the first.
inline std::uint8_t* Pixel444(const FrameRef& frame, int x, int y) {
    return Base(frame) + (Height(frame) - 1 - y) * RowBytes(frame) + x * 4;
}
inline void Set444(const FrameRef& frame, int x, int y, Bytes4 bytes) {
    for (int i = 0; i < 4; ++i) Pixel444(frame, x, y)[i] = static_cast<std::uint8_t>(bytes[i]);
}
inline Bytes4 Get444(const FrameRef& frame, int x, int y) {
    const std::uint8_t* p = Pixel444(frame, x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Packed 4:2:2: the pair holding pixel x, and the byte offsets of its
// samples (UYVY: U Y0 V Y1, YUYV: Y0 U Y1 V).
inline std::uint8_t* Pair(const FrameRef& frame, int x, int y) {
    return Base(frame) + y * RowBytes(frame) + x / 2 * 4;
}
inline bool IsUYVY(const FrameRef& frame) {
    return frame->GetPixelFormat().layout == qrvmediatypes::FourCC("UYVY");
}
inline int LumaOffset(const FrameRef& frame, int x) {
    return (IsUYVY(frame) ? 1 : 0) + (x % 2) * 2;
}
inline int UOffset(const FrameRef& frame) {
    return IsUYVY(frame) ? 0 : 1;
}
inline int VOffset(const FrameRef& frame) {
    return IsUYVY(frame) ? 2 : 3;
}

struct Planes {
    std::uint8_t* plane[3];
    std::int32_t rowBytes[3];
};
inline Planes PlanesOf(const FrameRef& frame) {
    Planes planes{};
    const bool field = qrvmediatypes::IsFieldPicture(frame->GetPixelFormat());
    RC_GetPlanarBuffers(
        Base(frame),
        field ? RC_PixelFormat_Planar420_8u_FieldPicture : RC_PixelFormat_Planar420_8u_FramePicture,
        frame->GetBounds().Width(), Height(frame), reinterpret_cast<void**>(planes.plane),
        planes.rowBytes);
    return planes;
}
inline std::uint8_t& PlaneSample(const Planes& planes, int p, int x, int y) {
    return planes.plane[p][y * planes.rowBytes[p] + x];
}
// The chroma row of picture row y: frame pictures pair rows, field pictures
// pair rows of the same field.
inline int ChromaRow(const FrameRef& frame, int y) {
    return qrvmediatypes::IsFieldPicture(frame->GetPixelFormat()) ? y / 4 * 2 + y % 2 : y / 2;
}

// Y, U, V (and alpha, 255 where the format has none) of every pixel set
// to one value.
inline void FillYUV(const FrameRef& frame, int Y, int U, int V, int A = 255) {
    const qrvmediatypes::PixelFormat format = frame->GetPixelFormat();
    const int width = frame->GetBounds().Width();
    const int height = Height(frame);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (qrvmediatypes::IsPacked444BottomUp(format)) {
                Set444(frame, x, y, {V, U, Y, A});
            } else if (qrvmediatypes::IsPacked422(format)) {
                std::uint8_t* pair = Pair(frame, x, y);
                pair[LumaOffset(frame, x)] = static_cast<std::uint8_t>(Y);
                pair[UOffset(frame)] = static_cast<std::uint8_t>(U);
                pair[VOffset(frame)] = static_cast<std::uint8_t>(V);
            } else {
                const Planes planes = PlanesOf(frame);
                PlaneSample(planes, 0, x, y) = static_cast<std::uint8_t>(Y);
                PlaneSample(planes, 1, x / 2, ChromaRow(frame, y)) = static_cast<std::uint8_t>(U);
                PlaneSample(planes, 2, x / 2, ChromaRow(frame, y)) = static_cast<std::uint8_t>(V);
            }
        }
}

}  // namespace frametest
