// Implements DK/OpenCLDevice.h.
#include "DK/OpenCLDevice.h"

#include <utility>

namespace DK {

OpenCLContextPtr CreateOpenCLContext(const OpenCLFunctions& functions, cl_platform_id platform,
                                     cl_device_id device) {
    const cl_context_properties properties[] = {
        CL_CONTEXT_PLATFORM, reinterpret_cast<cl_context_properties>(platform), 0};
    cl_int status = CL_SUCCESS;
    cl_context context = functions.CreateContext(properties, 1, &device, nullptr, nullptr, &status);
    if (status != CL_SUCCESS) context = nullptr;
    return OpenCLContextPtr(context, OpenCLContextRelease{&functions});
}

OpenCLDevice::OpenCLDevice(DeviceProperties properties, cl_device_id device,
                           OpenCLContextPtr context)
    : Device(std::move(properties)), mDeviceID(device), mContext(std::move(context)) {}

}  // namespace DK
