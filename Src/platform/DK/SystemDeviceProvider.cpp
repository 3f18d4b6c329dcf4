/*
 * Answers the OpenCL devices when that framework is selected, otherwise an empty list.
 */
#include "DK/SystemDeviceProvider.h"

#include "DK/OpenCLDevices.h"

namespace DK {

std::vector<boost::shared_ptr<Device>> SystemDeviceProvider::FindDevices(
    const FrameworkSelection& frameworks) {
    if (!frameworks.opencl) return {};
    return FindOpenCLDevices();
}

}  // namespace DK
