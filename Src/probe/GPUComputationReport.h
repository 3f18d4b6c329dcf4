// The compute section of the probe report: the devices the device library
// found, why a device would not be chosen, and a small kernel test on every
// device that meets all requirements.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <boost/shared_ptr.hpp>

#include "DK/Device.h"
#include "qrvmediatypes/PixelFormat.h"

namespace LP {

// "Apple", "AMD", "Intel", "NVIDIA" for the vendors 0 to 3; empty otherwise.
std::string VendorName(int vendor);

// Writes the section and clears from mask the framework bit (has_cuda,
// has_opencl, has_metal) of every device that fails the kernel test.
void ReportGPUComputation(std::ostream& out, std::uint32_t& mask);

// The 16 x 16 device frame the kernel test runs its two kernels on. The
// statuses are negative on failure.
class IProbeFrame {
public:
    virtual ~IProbeFrame() = default;
    virtual std::int32_t RunKernelA() = 0;
    virtual std::int32_t RunKernelB() = 0;
};

// Makes the test frame of format on device, with the device's exclusive
// access held; null with a negative status when it cannot be made.
using ProbeFrameFactory = std::function<std::unique_ptr<IProbeFrame>(
    const boost::shared_ptr<DK::Device>& device, qrvmediatypes::PixelFormat format,
    std::int32_t& status)>;

// Test seam: the factory the kernel test uses; an empty one restores the
// device library's own frames.
void SetProbeFrameFactory(ProbeFrameFactory factory);

}  // namespace LP
