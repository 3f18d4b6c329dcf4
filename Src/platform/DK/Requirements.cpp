// Implements DK/Requirements.h.
#include "DK/Requirements.h"

namespace DK {

namespace {

double MinimumDriverVersion(DeviceFramework framework) {
    return framework == kDeviceFramework_CUDA ? kMinimumCUDADriverVersion : 0.0;
}

// 0 for a framework this library does not know: nothing meets it.
double MinimumComputeCapability(DeviceFramework framework) {
    switch (framework) {
        case kDeviceFramework_CUDA:
            return kMinimumCUDAComputeCapability;
        case kDeviceFramework_OpenCL:
            return kMinimumOpenCLCVersion;
        case kDeviceFramework_Metal:
            return kMinimumMetalVersion;
    }
    return 0.0;
}

}  // namespace

bool MeetsMinimumDriverRequirements(const boost::shared_ptr<Device>& device) {
    if (!device) return false;
    const double version = device->GetDriverVersion();
    // The test against 0 matters for OpenCL and Metal, whose minimum is 0.0: a device with no
    // readable version reports 0.0 and would otherwise pass.
    return version > 0.0 && version >= MinimumDriverVersion(device->GetFramework());
}

bool MeetsMinimumComputeCapability(const boost::shared_ptr<Device>& device) {
    if (!device) return false;
    const double minimum = MinimumComputeCapability(device->GetFramework());
    // An unknown framework has minimum 0.0, which a capability of 0.0 would meet, so it is refused
    // first. A parsed "1.2" is the same double as kMinimumOpenCLCVersion, so the exact limit
    // passes.
    return minimum > 0.0 && device->GetComputeCapability() >= minimum;
}

bool MeetsMinimumMemoryRequirements(const boost::shared_ptr<Device>& device) {
    return device && device->GetTotalMemoryBytes() >= kMinimumMemoryBytes;
}

bool MeetsMinimumComputeUnitRequirements(const boost::shared_ptr<Device>& device) {
    return device && device->GetComputeUnitCount() >= kMinimumComputeUnits;
}

bool MeetsDeviceCount(const boost::shared_ptr<Device>& device) {
    // Indexes 0 to 3 pass; 4 and -1 do not.
    return device && device->GetIndexInFramework() >= 0 &&
           device->GetIndexInFramework() < kMaximumDevicesPerFramework;
}

bool MeetsAllRequirements(const boost::shared_ptr<Device>& device, bool allowCPU) {
    // These checks also turn away a null device, so they must come before the direct calls on
    // device below.
    if (!MeetsMinimumDriverRequirements(device) || !MeetsMinimumComputeCapability(device) ||
        !MeetsMinimumMemoryRequirements(device) || !MeetsMinimumComputeUnitRequirements(device) ||
        !MeetsDeviceCount(device))
        return false;
    if (device->IsCPU() && !allowCPU) return false;
    // Image support is asked of OpenCL devices alone; for another framework the first test already
    // gives true.
    return device->GetFramework() != kDeviceFramework_OpenCL || device->SupportsImages();
}

}  // namespace DK
