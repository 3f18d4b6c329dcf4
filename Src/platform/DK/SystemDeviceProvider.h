// The devices of this machine: OpenCL devices through the ICD loader.
// There are no Metal devices on this system, and this library has no CUDA
// driver binding of its own, so it reports no CUDA devices.
#pragma once

#include "DK/DeviceProvider.h"

namespace DK {

class SystemDeviceProvider : public DeviceProvider {
public:
    std::vector<boost::shared_ptr<Device>> FindDevices(
        const FrameworkSelection& frameworks) override;
};

}  // namespace DK
