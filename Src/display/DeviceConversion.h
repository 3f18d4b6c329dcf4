// Device frames into the pixels of an OpenGL upload format: the launch
// shape per vendor, the kernel or library conversion per (format, type),
// and the conversion itself.
#pragma once

#include <GL/glew.h>

#include <cstdint>

#include "DK/ComputeContext.h"
#include "DK/Device.h"
#include "FK/IVideoFrame.h"
#include "qrvmediatypes/PixelFormat.h"
#include "qrvmediatypes/RenderQuality.h"

namespace LP {

// Blocks of a 2-D launch and how many cover a picture.
struct LaunchShape {
    DK::dim3 block;
    DK::dim3 grid;
};

// 64 × 1 on AMD, 16 × 16 on NVIDIA, 1 × 1 on other vendors; on Metal the
// 1 × 1 block is replaced by the kernel's own. Grid = ceil(w / block
// width) × ceil(h / block height).
LaunchShape ChooseLaunchShape(const DK::Device& device, void* kernel, std::int32_t width,
                              std::int32_t height);

enum class ConversionRoute {
    kNone,
    // The display's own kernels.
    kToRGBX8u,
    kToRGBX32f,
    kToBGR10X2,
    // DK::PixelFormatConvert into libraryTarget.
    kLibrary,
};

struct ConversionChoice {
    ConversionRoute route = ConversionRoute::kNone;
    qrvmediatypes::PixelFormat libraryTarget;
    // Device format argument of the RGBX float kernel: 0 half, 1 float.
    std::int32_t destinationFormat = 1;
};

// The conversion table of the upload (format, type) pairs.
ConversionChoice ChooseConversion(GLenum format, GLenum type);

// The device format argument of the kernels: 0 for the two 16f formats,
// 1 for every other.
std::int32_t DeviceFormatArgument(qrvmediatypes::PixelFormat format);

// A device library status as a pipeline result: 0 for success,
// kPipelineDeviceOutOfMemory for running out of device memory, else
// kPipelineFailure for any failure.
std::int32_t PipelineResultFromDevice(std::int32_t status);

// Writes the frame's pixels in (format, type) into destination (a cl_mem
// on OpenCL, a CUdeviceptr value on CUDA), destinationRowBytes apart; CUDA
// launches go to the device's compute context's stream. 0, kPipelineFailure (no
// device, an unsupported pair, no kernel, a failed launch) or
// kPipelineDeviceOutOfMemory (an out-of-memory argument or launch error).
// Raises ZL::NullInterfaceException when the frame lacks its device pointer
// or row bytes.
std::int32_t ConvertDeviceFrame(const ZL::InterfaceRef<FK::IVideoFrame>& frame, void* destination,
                                std::int32_t destinationRowBytes, GLenum format, GLenum type,
                                qrvmediatypes::RenderQuality quality);

}  // namespace LP
