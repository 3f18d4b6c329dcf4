// Work on device frames and device buffers. Each call queues its kernels
// on the device's compute context (in order with every other call on that
// device) and returns when they are queued; statuses are 0, or negative:
// FK::kResultFailure for unusable arguments, a missing kernel or a failed
// launch, kResultOutOfMemory (GPUVideoFrame.h) when memory ran out.
// Pointers are the cl_mem of IGPUPixelBuffer on OpenCL devices and
// CUdeviceptr values on CUDA devices, whose kernels come from the device's
// module of the same name, launch in 16 × 16 blocks on the compute
// context's stream and give StatusFromCudaResult's statuses. Row bytes are
// multiples of the format's pixel bytes; rows are top row first.
#pragma once

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "DK/ComputeContext.h"
#include "DK/Device.h"
#include "DK/Event.h"
#include "DK/OpenCL.h"
#include "FK/IVideoFrame.h"
#include "ZL/Param.h"
#include "qrvmediatypes/PixelFormat.h"
#include "qrvmediatypes/RenderQuality.h"

namespace DK {

// Blend modes of Composite.
constexpr std::int32_t kBlendMode_Normal = 18;

// A device copy, in deviceFormat (a device-resident format), of a host
// frame of any host format: same bounds, aspect, field type and carried
// attributes, pixels converted as PX copies them into BGRA. rect must be
// empty (the whole frame). Null on any failure.
ZL::InterfaceRef<FK::IVideoFrame> UploadFrameImmediate(
    const boost::shared_ptr<Device>& device, const ZL::InterfaceRef<FK::IVideoFrame>& frame,
    qrvmediatypes::PixelFormat deviceFormat, qrvmediatypes::RenderQuality quality,
    ZL::ParamRect<CRect> rect);

// Converts (and when the sizes differ, scales) all of source into all of
// destination; both device frames of one device.
std::int32_t CopyFrame(const ZL::InterfaceRef<FK::IVideoFrame>& source,
                       const ZL::InterfaceRef<FK::IVideoFrame>& destination,
                       qrvmediatypes::RenderQuality quality);
// Scales sourceRect of source (frame pixels from its bounds' origin) onto
// destinationRect of destination: nearest samples below
// kRenderQuality_Medium, bilinear from it. The rectangles are clipped to
// the frames; pixels outside destinationRect stay.
std::int32_t CopyFrameRect(const ZL::InterfaceRef<FK::IVideoFrame>& source,
                           ZL::ParamRect<CRect> sourceRect,
                           const ZL::InterfaceRef<FK::IVideoFrame>& destination,
                           ZL::ParamRect<CRect> destinationRect,
                           qrvmediatypes::RenderQuality quality);
// Blends layer over base into destination (which must be base) over the
// area both frames cover, with straight alpha; blendMode must be
// kBlendMode_Normal.
std::int32_t Composite(const ZL::InterfaceRef<FK::IVideoFrame>& layer,
                       const ZL::InterfaceRef<FK::IVideoFrame>& base,
                       const ZL::InterfaceRef<FK::IVideoFrame>& destination, float opacity,
                       std::int32_t blendMode);
// Keeps the rows of field (0 upper: even rows; 1 lower: odd rows) and
// replaces the others with the mean of their neighbours, in place.
std::int32_t DeinterlaceFrame(const ZL::InterfaceRef<FK::IVideoFrame>& frame, std::int32_t field);

// Converts width × height pixels of a device format into
// kPixelFormat_BGRX_4444_8u (bytes b, g, r, 255, colours premultiplied by
// alpha over black), kPixelFormat_GPU_BGRX_4444_16f / _32f (premultiplied,
// alpha 1) or kPixelFormat_GPU_BGRA_4444_16f / _32f (values kept).
// waitForCompletion finishes the queue before returning; outEvent (may be
// null) is not set by this implementation.
std::int32_t PixelFormatConvert(const boost::shared_ptr<Device>& device, void* source,
                                std::int32_t sourceRowBytes,
                                qrvmediatypes::PixelFormat sourceFormat, void* destination,
                                std::int32_t destinationRowBytes,
                                qrvmediatypes::PixelFormat destinationFormat, std::int32_t width,
                                std::int32_t height, qrvmediatypes::RenderQuality quality,
                                bool waitForCompletion, Event* outEvent);
// Only on devices whose compute context is OpenCL: writes width × height
// pixels, starting sourceOffset bytes into source, into an OpenCL image
// of RGBA channels (r, g, b, a order); opaque premultiplies by alpha over
// black and writes alpha 1; waitForCompletion finishes the queue.
std::int32_t CopyBufferToImage(const boost::shared_ptr<Device>& device, void* source,
                               std::int32_t sourceOffset, std::int32_t sourceRowBytes,
                               qrvmediatypes::PixelFormat sourceFormat, cl_mem image,
                               std::int32_t width, std::int32_t height, bool opaque,
                               bool waitForCompletion);
// Sets the pixels of rect (clipped to width × height at 0, 0) to colour
// (b, g, r, a) or to (0, 0, 0, 0).
std::int32_t FillWithColor(const boost::shared_ptr<Device>& device, void* destination,
                           std::int32_t rowBytes, qrvmediatypes::PixelFormat format,
                           std::int32_t width, std::int32_t height, ZL::ParamRect<CRect> rect,
                           const float colour[4]);
std::int32_t FillWithTransparentBlack(const boost::shared_ptr<Device>& device, void* destination,
                                      std::int32_t rowBytes, qrvmediatypes::PixelFormat format,
                                      std::int32_t width, std::int32_t height,
                                      ZL::ParamRect<CRect> rect);

// The block size for a Metal kernel; there are no Metal devices here, so
// it answers the 16 × 16 block of other GPUs.
dim3 FindThreadBlockSize2DFromMetalKernel(void* kernel);

// Maps an OpenCL error to a status: 0, kResultOutOfMemory for the
// out-of-memory errors (-4, -5, -6), else FK::kResultFailure.
std::int32_t StatusFromOpenCLError(cl_int error);

// The kernel of that name in the program "DeviceKitFrameKernels" of a
// device whose compute context is OpenCL, new for the caller (who
// releases it), or null.
CLHandle<cl_kernel> CreateFrameKernel(Device& device, const char* name);

}  // namespace DK
