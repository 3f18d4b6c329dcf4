// The transparency checkerboard made by a device kernel into a device
// frame, which the display then draws like any other device frame.
#pragma once

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "DK/Device.h"
#include "FK/IVideoFrame.h"
#include "ZL/Param.h"
#include "qrvmediatypes/RenderQuality.h"

namespace LP {

// Makes outFrame a device frame of rect's size with its origin at rect's
// top left, filled by "TransparencyGridKernel" (on the device's OpenCL
// queue or CUDA stream) with light (1, 1, 1, 1) and dark (0.8, 0.8, 0.8, 1)
// cells of cell pixels, the top-left cell light; half or single floats by
// the display's device-format rule for quality. Results: 0;
// kPipelineFailure when there is no device, the cell is below 1, rect is
// empty, there is no kernel or the launch fails; kPipelineDeviceOutOfMemory
// when the frame's memory cannot be had or an argument or the launch runs
// out of memory. outFrame is null on failure. Raises
// ZL::NullInterfaceException for a frame without its device pointer or row
// bytes.
std::int32_t MakeCheckerboardFrame(const boost::shared_ptr<DK::Device>& device,
                                   ZL::ParamRect<CRect> rect, int cell,
                                   qrvmediatypes::RenderQuality quality,
                                   ZL::InterfaceRef<FK::IVideoFrame>& outFrame);

}  // namespace LP
