// Which pixel formats are resident in GPU compute memory.
#pragma once

#include "qrvmediatypes/PixelFormat.h"

namespace LP {

// True for exactly the ten device-resident formats of the device library;
// every other format is a host format.
bool IsDevicePixelFormat(qrvmediatypes::PixelFormat format);

}  // namespace LP
