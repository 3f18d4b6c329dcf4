// The raster library's name for a host pixel format.
#pragma once

#include "RC/RasterCore.h"
#include "qrvmediatypes/PixelFormat.h"

namespace PX {

// The raster layout of a host format: packed 4:4:4, packed 4:2:2, planar
// 4:2:0 frame or field picture; RC_PixelFormat_Unknown for every other
// format (device formats included).
RC_PixelFormat BEPixelFormatToRCPixelFormat(qrvmediatypes::PixelFormat format);

}  // namespace PX
