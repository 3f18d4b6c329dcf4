// Making host video frames.
#pragma once

#include <cstdint>

#include "FK/IVideoFrame.h"
#include "qrvmediatypes/PixelAspectRatio.h"
#include "qrvmediatypes/PixelFormat.h"
#include "qrvmediatypes/RenderQuality.h"

namespace PX {

// Makes a writable progressive host frame of the format, with bounds
// (0, 0, width, height), every pixel byte 0 and its memory laid out as
// FK/HostFrameLayout.h says; fill it through FK::IHostPixelBuffer and
// FK::IPixelBufferLayout. The two flags are reserved and must be false.
// Returns 0, or FK::kResultFailure with a null outFrame for a format that is
// not a host format, a size outside 1..FK::kMaxFrameDimension, a reserved
// flag set, or memory that cannot be had.
std::int32_t CreateVideoFrame(ZL::InterfaceRef<FK::IVideoFrame>& outFrame,
                              qrvmediatypes::PixelFormat format, std::int32_t width,
                              std::int32_t height, qrvmediatypes::PixelAspectRatio aspect,
                              bool reservedA, bool reservedB);

// A frame with the same picture, format, aspect, field type and carried
// attributes whose pixels the caller may write: the frame itself when the
// caller's reference is the only one, else a new copy (so writing never
// changes pixels someone else sees). Null for a null frame or one without
// host pixels and row bytes, or when no copy can be made. The quality is
// accepted for the contract and changes nothing: the copy is exact.
ZL::InterfaceRef<FK::IVideoFrame> MakeWriteableVideoFrame(
    const ZL::InterfaceRef<FK::IVideoFrame>& frame, qrvmediatypes::RenderQuality quality);

}  // namespace PX
