// Implements the choice of device formats and the room test.
#include "devices/DeviceFormats.h"

#include "qrvmediatypes/PixelFormats.h"

namespace LP {

namespace {

// Bytes of one single-float pixel, and the copies a frame needs room for.
constexpr std::uint64_t kFloatPixelBytes = 16;
constexpr std::uint64_t kCopiesNeeded = 5;

}  // namespace

qrvmediatypes::PixelFormat ChooseDeviceFrameFormat(const DK::Device& device,
                                                   qrvmediatypes::RenderQuality quality) {
    const bool wideAMD =
        device.GetVendor() == DK::kDeviceVendor_AMD && device.GetInstructionWidth() != 1;
    return quality < qrvmediatypes::kRenderQuality_High && !wideAMD
               ? qrvmediatypes::kPixelFormat_GPU_BGRA_4444_16f
               : qrvmediatypes::kPixelFormat_GPU_BGRA_4444_32f;
}

bool FitsOnDevice(const DK::Device& device, ZL::ParamRect<CRect> bounds) {
    const std::uint64_t needed = static_cast<std::uint64_t>(bounds.Width()) *
                                 static_cast<std::uint64_t>(bounds.Height()) * kFloatPixelBytes *
                                 kCopiesNeeded;
    const std::uint64_t total = device.GetTotalMemoryBytes();
    const std::uint64_t room = total > kDeviceMemoryReserve ? total - kDeviceMemoryReserve : 0;
    return needed <= room && bounds.Width() <= device.GetMaxImageWidth() &&
           bounds.Height() <= device.GetMaxImageHeight();
}

}  // namespace LP
