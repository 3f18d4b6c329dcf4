// Which device format frames made on the device get.
#pragma once

#include "DK/Device.h"
#include "qrvmediatypes/PixelFormat.h"
#include "qrvmediatypes/RenderQuality.h"

namespace LP {

// kPixelFormat_GPU_BGRA_4444_16f below kRenderQuality_High unless the
// device is an AMD device whose instruction width is not 1; otherwise
// kPixelFormat_GPU_BGRA_4444_32f.
qrvmediatypes::PixelFormat ChooseDeviceFrameFormat(const DK::Device& device,
                                                   qrvmediatypes::RenderQuality quality);

}  // namespace LP
