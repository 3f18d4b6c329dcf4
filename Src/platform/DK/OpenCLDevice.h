// An OpenCL device with the context made for it.
#pragma once

#include <memory>
#include <type_traits>

#include "DK/Device.h"
#include "DK/OpenCLLibrary.h"

namespace DK {

struct OpenCLContextRelease {
    const OpenCLFunctions* functions = nullptr;
    void operator()(cl_context context) const { functions->ReleaseContext(context); }
};
using OpenCLContextPtr = std::unique_ptr<std::remove_pointer_t<cl_context>, OpenCLContextRelease>;

// Makes a context of the platform holding only this device; null on failure.
OpenCLContextPtr CreateOpenCLContext(const OpenCLFunctions& functions, cl_platform_id platform,
                                     cl_device_id device);

class OpenCLDevice : public Device {
public:
    // properties.isInitialized should say whether context is set.
    OpenCLDevice(DeviceProperties properties, cl_device_id device, OpenCLContextPtr context);

    void* GetContextHandle() const override { return mContext.get(); }
    cl_device_id GetDeviceID() const { return mDeviceID; }

private:
    cl_device_id mDeviceID;
    OpenCLContextPtr mContext;
};

}  // namespace DK
