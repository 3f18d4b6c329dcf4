// Implements the checkerboard kernel path.
#include "display/DeviceCheckerboard.h"

#include "DK/DevicePixelFormats.h"
#include "DK/FrameKernels.h"
#include "DK/GPUVideoFrame.h"
#include "FK/FrameInterfaces.h"
#include "ZL/Exception.h"
#include "devices/DeviceFormats.h"
#include "display/CudaDisplayDriver.h"
#include "display/DeviceConversion.h"
#include "display/DeviceKernels.h"
#include "display/PipelineResult.h"
#include "kernels/TransparencyGrid.h"

namespace LP {

namespace {

// Fills a new device frame with the checkerboard by running one kernel over it. The frame is
// created first, its pitch and format become the kernel's arguments, and the device's framework
// picks the OpenCL or CUDA launch. Both launches take their kernel from this one cache, and the
// frame reaches the caller only after a successful launch.
KernelCache& GridKernels() {
    static KernelCache cache(kernels::kTransparencyGridName, kernels::kKernel_TransparencyGrid);
    return cache;
}

// The kernel's arguments after the image pointer.
struct GridArguments {
    // In pixels, not bytes.
    cl_int pitch;
    cl_int format;
    cl_int width;
    cl_int height;
    cl_int cell;
};

std::int32_t LaunchOnOpenCL(DK::Device& device, DK::ComputeContext& compute, void* pixels,
                            const GridArguments& a) {
    auto kernel = static_cast<cl_kernel>(GridKernels().Get(device));
    if (!kernel) return kPipelineFailure;
    const cl_mem image = static_cast<cl_mem>(pixels);
    // The order here, image first and then the fields as declared, is the kernel's parameter
    // order; the CUDA launch passes the same one.
    const cl_int error =
        compute.SetKernelArguments(kernel, image, a.pitch, a.format, a.width, a.height, a.cell);
    if (error != CL_SUCCESS) return PipelineResultFromDevice(DK::StatusFromOpenCLError(error));
    const LaunchShape shape = ChooseLaunchShape(device, kernel, a.width, a.height);
    return PipelineResultFromDevice(
        DK::StatusFromOpenCLError(compute.Launch2D(kernel, shape.grid, shape.block)));
}

std::int32_t LaunchOnCuda(DK::Device& device, DK::ComputeContext& compute, void* pixels,
                          const GridArguments& a) {
    auto function = static_cast<DK::CUfunction>(GridKernels().Get(device));
    if (!function) return kPipelineFailure;
    const DK::CUdeviceptr image = DK::CudaDevicePointer(pixels);
    using DK::CudaParameterOf;
    return LaunchCudaKernel(
        compute, function,
        {CudaParameterOf(image), CudaParameterOf(a.pitch), CudaParameterOf(a.format),
         CudaParameterOf(a.width), CudaParameterOf(a.height), CudaParameterOf(a.cell)},
        ChooseLaunchShape(device, function, a.width, a.height));
}

}  // namespace

// The kernel is given a size but no position, so the pattern starts at the frame's own top left
// wherever rect lies. A rect from (100, 50) to (740, 530) gives a 640 × 480 frame with origin
// (100, 50).
std::int32_t MakeCheckerboardFrame(const boost::shared_ptr<DK::Device>& device,
                                   ZL::ParamRect<CRect> rect, int cell,
                                   qrvmediatypes::RenderQuality quality,
                                   ZL::InterfaceRef<FK::IVideoFrame>& outFrame) {
    // Cleared before the checks, so that an early return or an exception leaves no earlier frame
    // in it.
    outFrame.reset();
    if (!device || cell < 1 || rect.IsEmpty()) return kPipelineFailure;
    const qrvmediatypes::PixelFormat format = ChooseDeviceFrameFormat(*device, quality);
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    const std::int32_t created = DK::CreateGPUVideoFrame(
        frame, device, format, rect.Width(), rect.Height(), qrvmediatypes::kPixelAspectRatio_Square,
        qrvmediatypes::kFieldType_Progressive, ZL::ParamPoint<CPoint>(rect.left, rect.top), 0, 0,
        nullptr, nullptr);
    if (created < 0) return PipelineResultFromDevice(created);
    const ZL::InterfaceRef<FK::IGPUPixelBuffer> buffer(frame);
    const ZL::InterfaceRef<FK::IPixelBufferLayout> layout(frame);
    if (!buffer || !layout) throw ZL::NullInterfaceException();
    DK::ComputeContext* compute = device->GetComputeContext();
    if (!compute) return kPipelineFailure;
    // Row bytes are divided by the pixel size to give the pitch: 30720 bytes of 16-byte pixels
    // make 1920. It can exceed the width when rows are padded.
    const GridArguments arguments{layout->GetRowBytes() / DK::GetDevicePixelBytes(format),
                                  DeviceFormatArgument(format), rect.Width(), rect.Height(), cell};
    // Stays a failure for a framework that is neither OpenCL nor CUDA.
    std::int32_t status = kPipelineFailure;
    if (device->GetFramework() == DK::kDeviceFramework_OpenCL)
        status = LaunchOnOpenCL(*device, *compute, buffer->GetDevicePointer(), arguments);
    else if (device->GetFramework() == DK::kDeviceFramework_CUDA)
        status = LaunchOnCuda(*device, *compute, buffer->GetDevicePointer(), arguments);
    if (status == kPipelineSuccess) outFrame = frame;
    return status;
}

}  // namespace LP
