// Implements reading a device frame's device-side facts.
#include "DK/DeviceFrameAccess.h"

#include "DK/DevicePixelFormats.h"
#include "FK/FrameInterfaces.h"

namespace DK {

bool GetDeviceFrameAccess(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                          DeviceFrameAccess& outAccess) {
    // Checking the format first turns away ordinary frames before any interface is queried.
    if (!frame || !IsDevicePixelFormat(frame->GetPixelFormat())) return false;
    const ZL::InterfaceRef<FK::IGPUVideoFrame> gpu(frame);
    const ZL::InterfaceRef<FK::IGPUPixelBuffer> buffer(frame);
    const ZL::InterfaceRef<FK::IPixelBufferLayout> layout(frame);
    if (!gpu || !buffer || !layout) return false;
    DeviceFrameAccess access;
    access.device = gpu->GetDevice();
    // A null device leaves compute null and is caught by the final check.
    access.compute = access.device ? access.device->GetComputeContext() : nullptr;
    access.memory = static_cast<cl_mem>(buffer->GetDevicePointer());
    access.rowBytes = layout->GetRowBytes();
    access.format = frame->GetPixelFormat();
    // The pitch is the row length in pixels: 7680 bytes at 4 bytes per pixel give 1920. Leftover
    // bytes are dropped.
    access.pitch = access.rowBytes / GetDevicePixelBytes(access.format);
    access.layout = GetDevicePixelLayout(access.format);
    const ZL::ParamRect<CRect> bounds = frame->GetBounds();
    access.width = bounds.Width();
    access.height = bounds.Height();
    // A pitch below the width would mean that a row does not hold all its pixels.
    if (!access.compute || !access.memory || access.pitch < access.width) return false;
    // Written only on success, so after a false return the caller's value is unchanged.
    outAccess = access;
    return true;
}

}  // namespace DK
