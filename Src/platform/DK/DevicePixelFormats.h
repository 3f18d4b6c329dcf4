// The pixel formats whose frames live in device memory, and how their
// pixels are stored there.
#pragma once

#include <cstdint>

#include "qrvmediatypes/PixelFormat.h"

namespace DK {

// True for exactly the ten device-resident formats (both words equal).
bool IsDevicePixelFormat(qrvmediatypes::PixelFormat format);

// The two stored layouts: four half floats (b, g, r, a) for the 16f
// formats, four single floats for every other device format.
enum DevicePixelLayout : std::int32_t {
    kDevicePixelLayout_Half = 0,
    kDevicePixelLayout_Float = 1,
};

DevicePixelLayout GetDevicePixelLayout(qrvmediatypes::PixelFormat format);
// 8 for the half layout, 16 for the float layout.
std::int32_t GetDevicePixelBytes(qrvmediatypes::PixelFormat format);
// Rows of device frames start on multiples of this many bytes.
constexpr std::int32_t kDeviceRowAlignment = 64;
// width pixels of the format, rounded up to kDeviceRowAlignment.
std::int32_t GetDeviceRowBytes(qrvmediatypes::PixelFormat format, std::int32_t width);

}  // namespace DK
