// Copying host frames into host frames of any format and size.
#pragma once

#include <cstdint>

#include "FK/IVideoFrame.h"
#include "qrvmediatypes/FieldType.h"
#include "qrvmediatypes/RenderQuality.h"

namespace PX {
namespace VideoFrameManipulators {

// Converts src's picture into dst's format and scales it to dst's size,
// libswscale doing the work (BT.601 or BT.709, video or full range, as each
// format says). fieldType tells how src was captured:
//   - 0: the picture is copied whole;
//   - 1 or 2 with an interlaced dst (field type 1 or 2): field by field, each
//     field of src scaled into the same field of dst, so the fields never
//     mix;
//   - 1 or 2 with a progressive dst: only the first field in time (the upper
//     field for 1, the lower for 2) is scaled to dst's whole height.
// Planar field pictures are always read and written field by field. dst's
// field type and carried attributes are left as they are. Returns 0, or
// FK::kResultFailure, reading and writing nothing, when a frame is null or
// not a host frame of a host format, its pixels are null or its row bytes
// shorter than a row.
std::int32_t CopyFrameWithFields(const ZL::InterfaceRef<FK::IVideoFrame>& src,
                                 const ZL::InterfaceRef<FK::IVideoFrame>& dst,
                                 qrvmediatypes::RenderQuality quality,
                                 qrvmediatypes::FieldType fieldType);

}  // namespace VideoFrameManipulators
}  // namespace PX
