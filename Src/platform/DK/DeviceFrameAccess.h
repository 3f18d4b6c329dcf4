// The device-side facts of a device frame, read through its interfaces.
#pragma once

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "DK/ComputeContext.h"
#include "DK/Device.h"
#include "FK/IVideoFrame.h"
#include "qrvmediatypes/PixelFormat.h"

namespace DK {

struct DeviceFrameAccess {
    boost::shared_ptr<Device> device;
    ComputeContext* compute = nullptr;
    cl_mem memory = nullptr;
    std::int32_t rowBytes = 0;
    // Row bytes over pixel bytes.
    std::int32_t pitch = 0;
    // DevicePixelLayout of the format.
    std::int32_t layout = 0;
    qrvmediatypes::PixelFormat format;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// False unless frame is a device frame of a device-resident format with
// device memory, row bytes and a device with a compute context.
bool GetDeviceFrameAccess(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                          DeviceFrameAccess& outAccess);

}  // namespace DK
