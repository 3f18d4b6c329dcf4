// Implements the conversion of device frames into upload formats.
#include "display/DeviceConversion.h"

#include "DK/DevicePixelFormats.h"
#include "DK/FrameKernels.h"
#include "DK/GPUVideoFrame.h"
#include "FK/FrameInterfaces.h"
#include "ZL/Exception.h"
#include "display/CudaDisplayDriver.h"
#include "display/DeviceKernels.h"
#include "display/PipelineResult.h"
#include "display/TextureFormats.h"
#include "kernels/DisplayConversions.h"
#include "qrvmediatypes/PixelFormats.h"

namespace LP {

namespace {

using qrvmediatypes::PixelFormat;

// Converts a device frame into the pixels of an OpenGL upload format. The (format, type) pair
// picks a route: either the device library does the whole conversion, or one of three display
// kernels is launched on OpenCL or CUDA. The kernels are cached per route for the life of the
// process, take pitches in pixels, and are launched in blocks whose shape depends on the device.
// Device statuses are narrowed to pipeline results on the way out.
KernelCache& CacheFor(ConversionRoute route) {
    static KernelCache toRGBX8u(kernels::kDisplayConversionsName, kernels::kKernel_BGRA32fToRGBX8u);
    static KernelCache toRGBX32f(kernels::kDisplayConversionsName,
                                 kernels::kKernel_BGRA32fToRGBX32f);
    static KernelCache toBGR10X2(kernels::kDisplayConversionsName,
                                 kernels::kKernel_BGRA32fToBGR10X2);
    switch (route) {
        case ConversionRoute::kToRGBX32f:
            return toRGBX32f;
        case ConversionRoute::kToBGR10X2:
            return toBGR10X2;
        // Serves kToRGBX8u. ConvertDeviceFrame turns away kNone and handles kLibrary before a
        // kernel is looked up, so neither arrives here from it.
        default:
            return toRGBX8u;
    }
}

std::int32_t ArgumentStatus(cl_int error) {
    return PipelineResultFromDevice(DK::StatusFromOpenCLError(error));
}

// Device pointers are cl_mem on OpenCL and CUdeviceptr values on CUDA.
struct Conversion {
    // Held by reference: the caller's device must outlive the launch call.
    DK::Device& device;
    void* source;
    // Both pitches are in pixels, while the frame and the destination give theirs in bytes.
    cl_int sourcePitch;
    cl_int sourceFormat;
    void* destination;
    cl_int destinationPitch;
    cl_int width;
    cl_int height;
};

// Takes the same arguments in the same order as the OpenCL branch of LaunchDisplayKernel; a change
// to a kernel's parameters has to be made in both.
std::int32_t LaunchCudaDisplayKernel(const Conversion& c, const ConversionChoice& choice) {
    auto function = static_cast<DK::CUfunction>(CacheFor(choice.route).Get(c.device));
    DK::ComputeContext* compute = c.device.GetComputeContext();
    if (!function || !compute) return kPipelineFailure;
    const DK::CUdeviceptr source = DK::CudaDevicePointer(c.source);
    const DK::CUdeviceptr destination = DK::CudaDevicePointer(c.destination);
    const LaunchShape shape = ChooseLaunchShape(c.device, function, c.width, c.height);
    using DK::CudaParameterOf;
    // This kernel takes eight arguments, each pitch followed by its format. The other two take
    // seven, with both pitches before the source format and no destination format. The integers
    // have the same type, so the compiler would not notice a swapped pair.
    if (choice.route == ConversionRoute::kToRGBX32f) {
        const cl_int destinationFormat = choice.destinationFormat;
        return LaunchCudaKernel(
            *compute, function,
            {CudaParameterOf(source), CudaParameterOf(destination), CudaParameterOf(c.sourcePitch),
             CudaParameterOf(c.sourceFormat), CudaParameterOf(c.destinationPitch),
             CudaParameterOf(destinationFormat), CudaParameterOf(c.width),
             CudaParameterOf(c.height)},
            shape);
    }
    return LaunchCudaKernel(
        *compute, function,
        {CudaParameterOf(source), CudaParameterOf(destination), CudaParameterOf(c.sourcePitch),
         CudaParameterOf(c.destinationPitch), CudaParameterOf(c.sourceFormat),
         CudaParameterOf(c.width), CudaParameterOf(c.height)},
        shape);
}

std::int32_t LaunchDisplayKernel(const Conversion& c, const ConversionChoice& choice) {
    // Decided before the cache is asked, because the handle it returns is a CUfunction on CUDA and
    // a cl_kernel on OpenCL.
    if (c.device.GetFramework() == DK::kDeviceFramework_CUDA)
        return LaunchCudaDisplayKernel(c, choice);
    if (c.device.GetFramework() != DK::kDeviceFramework_OpenCL) return kPipelineFailure;
    auto kernel = static_cast<cl_kernel>(CacheFor(choice.route).Get(c.device));
    DK::ComputeContext* compute = c.device.GetComputeContext();
    if (!kernel || !compute) return kPipelineFailure;
    const auto source = static_cast<cl_mem>(c.source);
    const auto destination = static_cast<cl_mem>(c.destination);
    cl_int error = CL_SUCCESS;
    switch (choice.route) {
        case ConversionRoute::kToRGBX32f: {
            const cl_int destinationFormat = choice.destinationFormat;
            error = compute->SetKernelArguments(kernel, source, destination, c.sourcePitch,
                                                c.sourceFormat, c.destinationPitch,
                                                destinationFormat, c.width, c.height);
            break;
        }
        default:
            error =
                compute->SetKernelArguments(kernel, source, destination, c.sourcePitch,
                                            c.destinationPitch, c.sourceFormat, c.width, c.height);
    }
    // An argument error ends here, so the kernel is not launched with some of its arguments unset.
    if (error != CL_SUCCESS) return ArgumentStatus(error);
    const LaunchShape shape = ChooseLaunchShape(c.device, kernel, c.width, c.height);
    return ArgumentStatus(compute->Launch2D(kernel, shape.grid, shape.block));
}

}  // namespace

LaunchShape ChooseLaunchShape(const DK::Device& device, void* kernel, std::int32_t width,
                              std::int32_t height) {
    LaunchShape shape;
    if (device.GetVendor() == DK::kDeviceVendor_AMD)
        shape.block = DK::dim3{64, 1, 1};
    else if (device.GetVendor() == DK::kDeviceVendor_NVIDIA)
        shape.block = DK::dim3{16, 16, 1};
    // Only a block still at 1 × 1 is replaced: a Metal device whose vendor is AMD or NVIDIA keeps
    // the shape chosen above. This is the one case that uses the kernel handle.
    if (device.GetFramework() == DK::kDeviceFramework_Metal && shape.block.x == 1 &&
        shape.block.y == 1)
        shape.block = DK::FindThreadBlockSize2DFromMetalKernel(kernel);
    // Rounded up so that the edges are covered: 1920 × 1080 takes 120 × 68 blocks of 16 × 16 (1080
    // / 16 = 67.5), or 30 × 1080 blocks of 64 × 1. The blocks can reach past the picture, which is
    // why the kernels are also given width and height.
    shape.grid = DK::GridCovering(width, height, shape.block);
    return shape;
}

// A pair that matches no branch keeps kNone, which ConvertDeviceFrame reports as a failure. RGBA
// pairs and packed 10-bit BGRA go to the display's kernels, the other BGRA pairs to the library.
ConversionChoice ChooseConversion(GLenum format, GLenum type) {
    ConversionChoice choice;
    if (format == GL_RGBA && (type == GL_UNSIGNED_BYTE || type == GL_UNSIGNED_INT_8_8_8_8_REV)) {
        choice.route = ConversionRoute::kToRGBX8u;
    } else if (format == GL_RGBA && (type == GL_HALF_FLOAT || type == GL_FLOAT)) {
        choice.route = ConversionRoute::kToRGBX32f;
        choice.destinationFormat = type == GL_HALF_FLOAT ? 0 : 1;
    } else if (format == GL_BGRA && type == GL_UNSIGNED_INT_10_10_10_2) {
        choice.route = ConversionRoute::kToBGR10X2;
    } else if (format == GL_BGRA &&
               (type == GL_UNSIGNED_BYTE || type == GL_FLOAT || type == GL_HALF_FLOAT ||
                type == GL_UNSIGNED_INT_8_8_8_8_REV)) {
        choice.route = ConversionRoute::kLibrary;
        // Both 8-bit types share one target: on a little-endian host GL_UNSIGNED_INT_8_8_8_8_REV
        // lays out the same bytes as GL_UNSIGNED_BYTE.
        choice.libraryTarget = type == GL_HALF_FLOAT ? qrvmediatypes::kPixelFormat_GPU_BGRX_4444_16f
                               : type == GL_FLOAT    ? qrvmediatypes::kPixelFormat_GPU_BGRX_4444_32f
                                                     : qrvmediatypes::kPixelFormat_BGRX_4444_8u;
    }
    return choice;
}

std::int32_t PipelineResultFromDevice(std::int32_t status) {
    // Positive statuses count as success too and are not passed on.
    if (status >= 0) return kPipelineSuccess;
    return status == DK::kResultOutOfMemory ? kPipelineDeviceOutOfMemory : kPipelineFailure;
}

std::int32_t DeviceFormatArgument(PixelFormat format) {
    return DK::GetDevicePixelLayout(format) == DK::kDevicePixelLayout_Half ? 0 : 1;
}

std::int32_t ConvertDeviceFrame(const ZL::InterfaceRef<FK::IVideoFrame>& frame, void* destination,
                                std::int32_t destinationRowBytes, GLenum format, GLenum type,
                                qrvmediatypes::RenderQuality quality) {
    const ZL::InterfaceRef<FK::IGPUVideoFrame> gpu(frame);
    // A frame that is not a GPU frame leaves the device null and so fails as one without a device
    // does.
    const boost::shared_ptr<DK::Device> device = gpu ? gpu->GetDevice() : nullptr;
    if (!device) return kPipelineFailure;
    const ZL::InterfaceRef<FK::IGPUPixelBuffer> buffer(frame);
    const ZL::InterfaceRef<FK::IPixelBufferLayout> layout(frame);
    if (!buffer || !layout) throw ZL::NullInterfaceException();

    const ZL::ParamRect<CRect> bounds = frame->GetBounds();
    const PixelFormat sourceFormat = frame->GetPixelFormat();
    const int destinationPixelBytes = BytesPerPixel(format, type);
    const ConversionChoice choice = ChooseConversion(format, type);
    // The zero check also protects the division by destinationPixelBytes below.
    if (choice.route == ConversionRoute::kNone || destinationPixelBytes == 0)
        return kPipelineFailure;
    if (choice.route == ConversionRoute::kLibrary) {
        // The library takes both row sizes in bytes, unlike the kernels.
        const std::int32_t status = DK::PixelFormatConvert(
            device, buffer->GetDevicePointer(), layout->GetRowBytes(), sourceFormat, destination,
            destinationRowBytes, choice.libraryTarget, bounds.Width(), bounds.Height(), quality,
            false, nullptr);
        return PipelineResultFromDevice(status);
    }
    // Pitches are turned into pixels by whole division, so row bytes should be a multiple of the
    // pixel size. A 1920-wide source with 16-byte pixels has 30720 / 16 = 1920, and a 4-byte
    // destination has 7680 / 4 = 1920.
    const Conversion conversion{*device,
                                buffer->GetDevicePointer(),
                                layout->GetRowBytes() / DK::GetDevicePixelBytes(sourceFormat),
                                DeviceFormatArgument(sourceFormat),
                                destination,
                                destinationRowBytes / destinationPixelBytes,
                                bounds.Width(),
                                bounds.Height()};
    return LaunchDisplayKernel(conversion, choice);
}

}  // namespace LP
