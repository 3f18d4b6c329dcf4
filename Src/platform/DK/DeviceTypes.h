// The small value types that describe a compute device.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "qrvcore/utility/ImmutableString.h"

namespace DK {

enum DeviceFramework : std::int32_t {
    kDeviceFramework_CUDA = 0,
    kDeviceFramework_OpenCL = 1,
    kDeviceFramework_Metal = 2,
};

enum DeviceVendor : std::int32_t {
    kDeviceVendor_Apple = 0,
    kDeviceVendor_AMD = 1,
    kDeviceVendor_Intel = 2,
    kDeviceVendor_NVIDIA = 3,
    kDeviceVendor_Unknown = 4,
};

// OpenCL extension names, sorted.
using ExtensionSet = std::set<qrvcore::utility::ImmutableString>;

// What a device is, read once when it is found.
struct DeviceProperties {
    DeviceFramework framework = kDeviceFramework_OpenCL;
    bool isCPU = false;
    DeviceVendor vendor = kDeviceVendor_Unknown;
    // The vendor of the driver stack (for OpenCL, the platform's vendor).
    DeviceVendor platformVendor = kDeviceVendor_Unknown;
    // UTF-8.
    std::string name;
    // OpenCL: the OpenCL C version the device compiles (1.2); CUDA: the
    // compute capability (major.minor).
    double computeCapability = 0.0;
    // The driver's own version as major.minor; 0 when it reported none.
    double driverVersion = 0.0;
    std::uint64_t totalMemoryBytes = 0;
    // Floats the device prefers to process per instruction (OpenCL: the
    // preferred float vector width); 1 for scalar architectures.
    std::int32_t instructionWidth = 1;
    std::int32_t computeUnitCount = 0;
    std::int32_t maxImageWidth = 0;
    std::int32_t maxImageHeight = 0;
    bool supportsImages = false;
    // Shares memory with the host (OpenCL: unified host memory).
    bool isIntegrated = false;
    // Can share objects with OpenGL (OpenCL: cl_khr_gl_sharing).
    bool supportsOpenGLSharing = false;
    // Position among the devices of the same framework, from 0.
    std::int32_t indexInFramework = 0;
    // The device's compute context was created.
    bool isInitialized = false;
    ExtensionSet openCLExtensions;
};

}  // namespace DK
