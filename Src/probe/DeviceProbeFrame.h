// The kernel test's frame: a 16 x 16 device frame of the device library,
// whose two test kernels the report runs.
#pragma once

#include <cstdint>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "DK/Device.h"
#include "probe/GPUComputationReport.h"
#include "qrvmediatypes/PixelFormat.h"

namespace LP {

// Edge of the test frame, in pixels.
constexpr std::int32_t kProbeFrameEdge = 16;

// The frame made by DK::CreateGPUVideoFrame on device in format, its
// kernels run through FK::IGPUFrameKernels. Null with the creation's
// negative status when it cannot be made; raises ZL::NullInterfaceException
// for a frame without the kernels interface.
std::unique_ptr<IProbeFrame> CreateDeviceProbeFrame(const boost::shared_ptr<DK::Device>& device,
                                                    qrvmediatypes::PixelFormat format,
                                                    std::int32_t& status);

}  // namespace LP
