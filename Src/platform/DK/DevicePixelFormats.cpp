// Implements the table of device-resident pixel formats.
#include "DK/DevicePixelFormats.h"

#include "qrvmediatypes/PixelFormats.h"

namespace DK {

namespace {

using qrvmediatypes::PixelFormat;

// Membership here is what the frame functions check before they treat memory as device pixels. A
// format added to this table is stored as single floats unless GetDevicePixelLayout also names it
// as a half format.
constexpr PixelFormat kDevicePixelFormats[] = {
    qrvmediatypes::kPixelFormat_GPU_BGRA_4444_16f, qrvmediatypes::kPixelFormat_GPU_BGRX_4444_16f,
    qrvmediatypes::kPixelFormat_GPU_BGRA_4444_32f, qrvmediatypes::kPixelFormat_GPU_BGRX_4444_32f,
    qrvmediatypes::kPixelFormat_GPU_UV_32f,        qrvmediatypes::kPixelFormat_RGB_444_12u_PQ_709,
    qrvmediatypes::kPixelFormat_RGB_444_12u_PQ_P3, qrvmediatypes::kPixelFormat_RGB_444_12u_PQ_2020,
    qrvmediatypes::kPixelFormat_RGB_444_10u_HLG,   qrvmediatypes::kPixelFormat_RGB_444_12u_HLG,
};

// Four channels of 2 bytes each; the float size below is four channels of 4 bytes.
constexpr std::int32_t kHalfPixelBytes = 8;
constexpr std::int32_t kFloatPixelBytes = 16;

}  // namespace

bool IsDevicePixelFormat(PixelFormat format) {
    for (PixelFormat device : kDevicePixelFormats) {
        if (device == format) return true;
    }
    return false;
}

// Does not check that the format is a device format: anything but the two 16f formats gets the
// float layout, so callers test IsDevicePixelFormat first.
DevicePixelLayout GetDevicePixelLayout(PixelFormat format) {
    const bool half = format == qrvmediatypes::kPixelFormat_GPU_BGRA_4444_16f ||
                      format == qrvmediatypes::kPixelFormat_GPU_BGRX_4444_16f;
    return half ? kDevicePixelLayout_Half : kDevicePixelLayout_Float;
}

std::int32_t GetDevicePixelBytes(PixelFormat format) {
    return GetDevicePixelLayout(format) == kDevicePixelLayout_Half ? kHalfPixelBytes
                                                                   : kFloatPixelBytes;
}

std::int32_t GetDeviceRowBytes(PixelFormat format, std::int32_t width) {
    // The product is formed in 64 bits so that a large width cannot overflow before the rounding.
    const std::int64_t bytes = static_cast<std::int64_t>(width) * GetDevicePixelBytes(format);
    // Rounds up by integer division. Five half pixels take 40 bytes, (40 + 63) / 64 is 1, so the
    // row is 64 bytes; 1920 half pixels take 15360 bytes, already 240 * 64, and stay unchanged.
    return static_cast<std::int32_t>((bytes + kDeviceRowAlignment - 1) / kDeviceRowAlignment *
                                     kDeviceRowAlignment);
}

}  // namespace DK
