// The kernel test's frame on an OpenCL device: a 16 x 16 buffer in the
// device's own context, filled by one kernel and checked by another.
#pragma once

#include <cstdint>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "DK/Device.h"
#include "probe/GPUComputationReport.h"
#include "qrvmediatypes/PixelFormat.h"

namespace LP {

// format is kPixelFormat_GPU_BGRA_4444_16f or _32f. Null with a negative
// status when the device has no context or the frame or its programs cannot
// be made.
std::unique_ptr<IProbeFrame> CreateOpenCLProbeFrame(const boost::shared_ptr<DK::Device>& device,
                                                    qrvmediatypes::PixelFormat format,
                                                    std::int32_t& status);

}  // namespace LP
