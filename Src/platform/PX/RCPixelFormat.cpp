// Implements the mapping of host pixel formats to raster layouts.
#include "PX/RCPixelFormat.h"

#include "FK/HostFrameLayout.h"
#include "qrvmediatypes/PixelFormatFlags.h"

namespace PX {

RC_PixelFormat BEPixelFormatToRCPixelFormat(qrvmediatypes::PixelFormat format) {
    if (!FK::IsHostPixelFormat(format)) return RC_PixelFormat_Unknown;
    if (qrvmediatypes::IsFieldPicture(format)) return RC_PixelFormat_Planar420_8u_FieldPicture;
    if (qrvmediatypes::IsPlanar420(format)) return RC_PixelFormat_Planar420_8u_FramePicture;
    if (qrvmediatypes::IsPacked422(format)) return RC_PixelFormat_Packed422_8u;
    return RC_PixelFormat_Packed444_8u;
}

}  // namespace PX
