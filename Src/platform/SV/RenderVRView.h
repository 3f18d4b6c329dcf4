// Rendering the flat view of a 360-degree picture on the host.
#pragma once

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "FK/IVideoFrame.h"
#include "SV/VRDrawContext.h"
#include "ZL/Param.h"

namespace SV {

// Fills all of dst with the rectilinear (pinhole) view that context
// describes of the equirectangular picture src: every dst pixel takes the
// bilinear mean of the four src pixels around its direction (wrapping
// around the seam of a whole-sphere picture), or the background colour
// (opaque) where its direction is outside what src covers. src and dst are
// host frames of kPixelFormat_BGRA_4444_8u or kPixelFormat_BGRX_4444_8u, the
// same for both; dst's size is the view's. Returns 0, or
// FK::kResultFailure with dst unchanged for a null frame or context, other
// formats, frames without readable pixels, or a field of view outside
// (0, 180).
std::int32_t RenderVRViewCPU(const ZL::InterfaceRef<FK::IVideoFrame>& src,
                             const ZL::InterfaceRef<FK::IVideoFrame>& dst,
                             ZL::ParamColor<unsigned long> background,
                             const boost::shared_ptr<VRDrawContext>& context);

}  // namespace SV
