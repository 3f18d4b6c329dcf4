// Host frames for the 360-degree view tests: an equirectangular picture
// whose pixels tell the direction they were seen in, and view contexts.
#pragma once

#include <cstdint>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "FK/FrameInterfaces.h"
#include "PX/VideoFrames.h"
#include "SV/VRDrawContext.h"
#include "ZL/Param.h"
#include "qrvmediatypes/PixelFormats.h"

namespace svtest {

using FrameRef = ZL::InterfaceRef<FK::IVideoFrame>;

constexpr int kPictureWidth = 256;
constexpr int kPictureHeight = 128;
// The picture's red byte; the background's differs.
constexpr std::uint8_t kPictureRed = 99;

// Bytes b, g, r, a: red 10, green 20, blue 30.
const ZL::ParamColor<unsigned long> kBackground =
    ZL::ParamColor<unsigned long>::FromBytes(10, 20, 30, 0);
constexpr std::uint8_t kBackgroundBytes[4] = {30, 20, 10, 255};

inline FrameRef MakeHostFrame(
    std::int32_t width, std::int32_t height,
    qrvmediatypes::PixelFormat format = qrvmediatypes::kPixelFormat_BGRA_4444_8u) {
    FrameRef frame;
    PX::CreateVideoFrame(frame, format, width, height, qrvmediatypes::kPixelAspectRatio_Square,
                         false, false);
    return frame;
}

// Bytes of pixel (x, y), y from the top of the bottom-up picture.
inline std::uint8_t* At(const FrameRef& frame, int x, int y) {
    auto* pixels =
        static_cast<std::uint8_t*>(ZL::InterfaceRef<FK::IHostPixelBuffer>(frame)->GetPixels());
    const int rowBytes = ZL::InterfaceRef<FK::IPixelBufferLayout>(frame)->GetRowBytes();
    return pixels + (frame->GetBounds().Height() - 1 - y) * rowBytes + x * 4;
}

// Blue is the column, green the row and alpha 255 less the row: bilinear
// sampling at picture position (u, v) (pixel centres at whole numbers)
// reads back blue u, green v and alpha 255 - v away from the seam, so a
// pixel's value tells the direction it looked in.
inline FrameRef Equirectangular() {
    const FrameRef frame = MakeHostFrame(kPictureWidth, kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            std::uint8_t* p = At(frame, x, y);
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = kPictureRed;
            p[3] = static_cast<std::uint8_t>(255 - y);
        }
    return frame;
}

inline boost::shared_ptr<SV::VRDrawContext> Context(float yaw, float pitch, float fieldOfView,
                                                    float longitudeSpan = 360.0f,
                                                    float latitudeSpan = 180.0f) {
    auto context = boost::make_shared<SV::VRDrawContext>();
    context->yaw = yaw;
    context->pitch = pitch;
    context->fieldOfView = fieldOfView;
    context->sourceLongitudeSpan = longitudeSpan;
    context->sourceLatitudeSpan = latitudeSpan;
    return context;
}

}  // namespace svtest
