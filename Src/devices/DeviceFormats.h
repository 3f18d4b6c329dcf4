// Which device format host frames and device-made frames get, and whether
// a host frame fits on the device.
#pragma once

#include "DK/Device.h"
#include "ZL/Param.h"
#include "qrvmediatypes/PixelFormat.h"
#include "qrvmediatypes/RenderQuality.h"

namespace LP {

// kPixelFormat_GPU_BGRA_4444_16f below kRenderQuality_High unless the
// device is an AMD device whose instruction width is not 1; otherwise
// kPixelFormat_GPU_BGRA_4444_32f.
qrvmediatypes::PixelFormat ChooseDeviceFrameFormat(const DK::Device& device,
                                                   qrvmediatypes::RenderQuality quality);

// Bytes kept free on a device beside the frames moved to it.
constexpr std::uint64_t kDeviceMemoryReserve = 128ull << 20;

// True when five single-float copies of a frame of bounds fit in the
// device's memory less the reserve and the frame fits the device's
// largest image.
bool FitsOnDevice(const DK::Device& device, ZL::ParamRect<CRect> bounds);

}  // namespace LP
