// Where the device library's devices come from. The system provider finds
// OpenCL devices through the ICD loader; another provider (a test's) can be
// put in its place.
#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "DK/Device.h"

namespace DK {

struct FrameworkSelection {
    bool cuda = false;
    bool opencl = false;
    bool metal = false;

    bool Includes(DeviceFramework framework) const;
    bool IsEmpty() const { return !cuda && !opencl && !metal; }
};

class DeviceProvider {
public:
    virtual ~DeviceProvider() = default;
    // The devices of the selected frameworks, each with its index within its
    // framework set; devices of other frameworks are dropped by the caller.
    virtual std::vector<boost::shared_ptr<Device>> FindDevices(
        const FrameworkSelection& frameworks) = 0;
};

// The provider that the next first Initialize asks; null restores the
// system provider. Devices already found stay until the last Terminate.
void SetDeviceProvider(boost::shared_ptr<DeviceProvider> provider);

}  // namespace DK
