// Implements DK/DeviceProvider.h.
#include "DK/DeviceProvider.h"

namespace DK {

bool FrameworkSelection::Includes(DeviceFramework framework) const {
    switch (framework) {
        case kDeviceFramework_CUDA:
            return cuda;
        case kDeviceFramework_OpenCL:
            return opencl;
        case kDeviceFramework_Metal:
            return metal;
    }
    // Reached only for a value outside the three enumerators, which therefore never counts as
    // selected.
    return false;
}

}  // namespace DK
