// Whether a device is good enough to be used. Each check is false for a
// null device.
//
// Thresholds, by framework:
//   driver version       CUDA 8.0 (the driver API version); OpenCL and
//                        Metal any reported version (above 0)
//   compute capability   CUDA 3.0; OpenCL C 1.2; Metal 1.0
//   memory               512 MiB
//   compute units        at least 1
//   device count         at most 4 devices per framework (index below 4)
#pragma once

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "DK/Device.h"

namespace DK {

constexpr double kMinimumCUDADriverVersion = 8.0;
constexpr double kMinimumCUDAComputeCapability = 3.0;
constexpr double kMinimumOpenCLCVersion = 1.2;
constexpr double kMinimumMetalVersion = 1.0;
constexpr std::uint64_t kMinimumMemoryBytes = 512ull << 20;
constexpr std::int32_t kMinimumComputeUnits = 1;
constexpr std::int32_t kMaximumDevicesPerFramework = 4;

bool MeetsMinimumDriverRequirements(const boost::shared_ptr<Device>& device);
bool MeetsMinimumComputeCapability(const boost::shared_ptr<Device>& device);
bool MeetsMinimumMemoryRequirements(const boost::shared_ptr<Device>& device);
bool MeetsMinimumComputeUnitRequirements(const boost::shared_ptr<Device>& device);
bool MeetsDeviceCount(const boost::shared_ptr<Device>& device);
// All of the above, and: a CPU device only when allowCPU; an OpenCL device
// only with image support (the display conversions write images).
bool MeetsAllRequirements(const boost::shared_ptr<Device>& device, bool allowCPU);

}  // namespace DK
