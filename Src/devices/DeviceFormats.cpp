// Implements the choice of device formats.
#include "devices/DeviceFormats.h"

#include "qrvmediatypes/PixelFormats.h"

namespace LP {

// Chooses between two BGRA float formats, relying on the RenderQuality values being ordered;
// wideAMD overrides the quality, so an AMD device of instruction width 4 gets 32f at every
// quality.
qrvmediatypes::PixelFormat ChooseDeviceFrameFormat(const DK::Device& device,
                                                   qrvmediatypes::RenderQuality quality) {
    const bool wideAMD =
        device.GetVendor() == DK::kDeviceVendor_AMD && device.GetInstructionWidth() != 1;
    return quality < qrvmediatypes::kRenderQuality_High && !wideAMD
               ? qrvmediatypes::kPixelFormat_GPU_BGRA_4444_16f
               : qrvmediatypes::kPixelFormat_GPU_BGRA_4444_32f;
}

}  // namespace LP
