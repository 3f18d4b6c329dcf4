// The device-resident pixel formats: the device library's table.
#include "display/DevicePixelFormats.h"

#include "DK/DevicePixelFormats.h"

namespace LP {

bool IsDevicePixelFormat(qrvmediatypes::PixelFormat format) {
    return DK::IsDevicePixelFormat(format);
}

}  // namespace LP
