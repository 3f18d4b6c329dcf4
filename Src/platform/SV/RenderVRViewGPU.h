// Rendering the flat view of a 360-degree picture held in device memory.
#pragma once

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "DK/Device.h"
#include "FK/IVideoFrame.h"
#include "SV/VRDrawContext.h"
#include "ZL/Param.h"

namespace SV {

// The view RenderVRViewCPU makes (same directions, bilinear sampling, seam
// and background), rendered by a kernel on device from device frame src
// into all of device frame dst (any device formats; dst sized to the
// view). The colours are not rounded to bytes: they are the host view's
// within half an 8-bit step, plus the rounding of half-float storage. The
// kernel is queued on the device's compute context and the call returns.
// Returns 0; DK::kResultOutOfMemory when the device ran out of memory or
// resources for the launch; FK::kResultFailure, with dst unchanged, for a
// null argument, a context RenderVRViewCPU refuses, frames that are not
// device frames of device, a device whose compute context is not an OpenCL
// queue (the view kernel is OpenCL C only), or a view program that does
// not build.
std::int32_t RenderVRViewGPU(const boost::shared_ptr<DK::Device>& device,
                             const ZL::InterfaceRef<FK::IVideoFrame>& src,
                             const ZL::InterfaceRef<FK::IVideoFrame>& dst,
                             ZL::ParamColor<unsigned long> background,
                             const boost::shared_ptr<VRDrawContext>& context);

// Registers the view program with the device library for the life of the
// process; later calls do nothing. Initialize calls it, so the program
// joins the module generation that the first device work builds.
void RegisterViewKernels();

}  // namespace SV
