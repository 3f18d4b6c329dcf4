// Video frames whose pixels live in the memory of a compute device.
#pragma once

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "DK/Device.h"
#include "FK/IVideoFrame.h"
#include "ZL/Param.h"
#include "qrvcore/utility/RecycledMemory.h"
#include "qrvmediatypes/FieldType.h"
#include "qrvmediatypes/PixelAspectRatio.h"
#include "qrvmediatypes/PixelFormat.h"

namespace DK {

// Device frames run out of memory with this status.
constexpr std::int32_t kResultOutOfMemory = static_cast<std::int32_t>(0xA00F0006u);

// Makes a width × height frame of a device-resident format on device, with
// bounds starting at origin, rows of GetDeviceRowBytes and undefined
// pixels. The frame answers IVideoFrame, IGPUVideoFrame, IGPUPixelBuffer
// (a cl_mem), IPixelBufferLayout and IGPUFrameKernels (RunKernelA writes a
// pattern, RunKernelB counts the pixels that do not read back as it). When
// attributesFrom is set its carried attributes are copied. reservedA,
// reservedB and recycled are accepted for the suite's signature (memory
// always comes from the device's MemoryManager). Fails with
// FK::kResultFailure for a null or uninitialised device, one without a
// compute context or memory manager, a host format or
// a size outside 1..FK::kMaxFrameDimension, with kResultOutOfMemory when
// the memory cannot be had; outFrame is then null.
std::int32_t CreateGPUVideoFrame(ZL::InterfaceRef<FK::IVideoFrame>& outFrame,
                                 const boost::shared_ptr<Device>& device,
                                 qrvmediatypes::PixelFormat format, std::int32_t width,
                                 std::int32_t height, qrvmediatypes::PixelAspectRatio aspect,
                                 qrvmediatypes::FieldType fieldType, ZL::ParamPoint<CPoint> origin,
                                 std::int32_t reservedA, std::int32_t reservedB,
                                 const qrvcore::utility::RecycledMemoryPtr& recycled,
                                 const FK::IVideoFrame* attributesFrom);

}  // namespace DK
