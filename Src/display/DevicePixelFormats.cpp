// The device-resident pixel formats.
#include "display/DevicePixelFormats.h"

#include "qrvmediatypes/PixelFormats.h"

namespace LP {
namespace {

using qrvmediatypes::PixelFormat;

const PixelFormat kDevicePixelFormats[] = {
    qrvmediatypes::kPixelFormat_GPU_BGRA_4444_16f, qrvmediatypes::kPixelFormat_GPU_BGRX_4444_16f,
    qrvmediatypes::kPixelFormat_GPU_BGRA_4444_32f, qrvmediatypes::kPixelFormat_GPU_BGRX_4444_32f,
    qrvmediatypes::kPixelFormat_GPU_UV_32f,        qrvmediatypes::kPixelFormat_RGB_444_12u_PQ_709,
    qrvmediatypes::kPixelFormat_RGB_444_12u_PQ_P3, qrvmediatypes::kPixelFormat_RGB_444_12u_PQ_2020,
    qrvmediatypes::kPixelFormat_RGB_444_10u_HLG,   qrvmediatypes::kPixelFormat_RGB_444_12u_HLG,
};

}  // namespace

bool IsDevicePixelFormat(PixelFormat format) {
    for (PixelFormat device : kDevicePixelFormats) {
        if (device == format) return true;
    }
    return false;
}

}  // namespace LP
