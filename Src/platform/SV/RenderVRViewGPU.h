// Rendering the flat view of a 360-degree picture held in device memory.
#pragma once

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "DK/Device.h"
#include "FK/IVideoFrame.h"
#include "SV/VRDrawContext.h"
#include "ZL/Param.h"

namespace SV {

// The view RenderVRViewCPU makes, for device frames src and dst of device
// (any device format; dst sized to the view). This device has no view
// kernel: src is read back into a BGRA host frame, the view rendered on
// the host and written into dst, so the result is the host view's within
// the 8-bit steps of that round trip. Returns 0, or FK::kResultFailure for
// a null argument, frames that are not device frames of device, or any
// failing step (dst may then be partly written).
std::int32_t RenderVRViewGPU(const boost::shared_ptr<DK::Device>& device,
                             const ZL::InterfaceRef<FK::IVideoFrame>& src,
                             const ZL::InterfaceRef<FK::IVideoFrame>& dst,
                             ZL::ParamColor<unsigned long> background,
                             const boost::shared_ptr<VRDrawContext>& context);

}  // namespace SV
