// Implements the device library's work on device frames and buffers.
#include "DK/FrameKernels.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "DK/CudaKernelLaunch.h"
#include "DK/DeviceFrameAccess.h"
#include "DK/DevicePixelFormats.h"
#include "DK/FrameKernelSource.h"
#include "DK/GPUVideoFrame.h"
#include "DK/MemoryManager.h"
#include "DK/OpenCLModuleLoader.h"
#include "FK/FrameInterfaces.h"
#include "PX/VideoFrameManipulators.h"
#include "PX/VideoFrames.h"
#include "qrvmediatypes/PixelFormats.h"

namespace DK {

namespace {

using qrvmediatypes::PixelFormat;

// The device library's own program, registered for the life of the
// process.
const OpenCLModuleLoader& FrameKernelsLoader() {
    // The static is built on the first call, once even when several threads arrive together, so
    // callers must go through this function before they look the module up by name.
    static const OpenCLModuleLoader loader([](OpenCLModuleSources& sources) {
        sources.AddKernel(kFrameKernelsModuleName);
        // Must precede the kernel source: OpenCL C needs LoadPixel and StorePixel declared before
        // the kernels that call them.
        sources.AddKernelString(kDevicePixelAccessSource);
        sources.AddKernelString(kFrameKernelsSource);
    });
    return loader;
}

// The device's work runs on OpenCL: its compute context is an OpenCL
// queue, and its modules are OpenCL programs.
bool RunsOpenCL(Device& device) {
    // A device without a compute context counts as not running OpenCL, so callers need no null
    // check of their own.
    const ComputeContext* compute = device.GetComputeContext();
    return compute && compute->GetFramework() == kDeviceFramework_OpenCL;
}

// The block of the device library's CUDA launches.
constexpr dim3 kCudaFrameKernelBlock{16, 16, 1};

// An argument as the kernel sees it on CUDA: device pointers (which the
// frames hand out as pointer-typed values) as CUdeviceptr, others as they
// are.
template <typename Argument>
auto AsCudaArgument(const Argument& argument) {
    // cl_mem is itself a pointer type, so buffer handles take this branch, while integers, floats
    // and rectangles pass through. The choice has to be made at compile time, because the two
    // branches return different types.
    if constexpr (std::is_pointer_v<Argument>)
        return CudaDevicePointer(argument);
    else
        return argument;
}

// The kernel of that name in the device library's module of a CUDA device,
// or null.
CUfunction FindCudaFrameKernel(Device& device, const CudaDriverTable& cuda, const char* name) {
    // Called for its side effect: it makes sure the program is registered before FindModule asks
    // for it.
    FrameKernelsLoader();
    auto module = static_cast<CUmodule>(device.FindModule(kFrameKernelsModuleName));
    CUfunction function = nullptr;
    // The driver table may lack this entry point, so it is tested before the call. A missing
    // module, a missing entry and an unknown kernel name all end as null.
    if (!module || !cuda.cuModuleGetFunction ||
        cuda.cuModuleGetFunction(&function, module, name) != kCudaSuccess)
        return nullptr;
    return function;
}

// The CUDA half of Run: finds the function, sets its parameters, then launches whole blocks. Call
// it only with a CUDA compute context, since the driver table is dereferenced without a check. The
// arguments must be in the order of the kernel's parameters.
template <typename... Arguments>
std::int32_t RunCuda(Device& device, ComputeContext& compute, const char* name, std::int32_t width,
                     std::int32_t height, const Arguments&... arguments) {
    const CudaDriverTable& cuda = *compute.GetCudaDriver();
    const CUfunction function = FindCudaFrameKernel(device, cuda, name);
    if (!function) return FK::kResultFailure;
    // The converted arguments are kept by value in a tuple, so they stay alive during the whole
    // call that sets them as parameters.
    const auto values = std::make_tuple(AsCudaArgument(arguments)...);
    CUresult result = std::apply(
        [&](const auto&... value) {
            return SetCudaParameters(cuda, function, {CudaParameterOf(value)...});
        },
        values);
    // Launches only when all parameters were set; otherwise the first error is what gets reported.
    // Whole blocks can overshoot the image: 100 columns need 7 blocks of 16, which is 112 work
    // items, and the kernels' own range checks drop the last 12.
    if (result == kCudaSuccess)
        result = compute.LaunchCuda2D(function, GridCovering(width, height, kCudaFrameKernelBlock),
                                      kCudaFrameKernelBlock);
    return StatusFromCudaResult(result);
}

// Sets the arguments and launches over width × height on the device's
// compute context, OpenCL or CUDA.
template <typename... Arguments>
std::int32_t Run(Device& device, const char* name, std::int32_t width, std::int32_t height,
                 const Arguments&... arguments) {
    // An empty size is a failure here, so a caller for whom an empty area is fine must return
    // before calling Run, as FillWithColor does.
    ComputeContext* compute = device.GetComputeContext();
    if (!compute || width <= 0 || height <= 0) return FK::kResultFailure;
    if (compute->GetFramework() == kDeviceFramework_CUDA)
        return RunCuda(device, *compute, name, width, height, arguments...);
    // A fresh kernel object for each launch keeps its arguments apart from those of other
    // launches. The handle may go at the end of the call, because OpenCL keeps a released kernel
    // until the queued commands that use it have finished.
    CLHandle<cl_kernel> kernel = CreateFrameKernel(device, name);
    if (!kernel) return FK::kResultFailure;
    cl_int error = compute->SetKernelArguments(kernel.Get(), arguments...);
    if (error == CL_SUCCESS) error = compute->LaunchOver(kernel.Get(), width, height);
    return StatusFromOpenCLError(error);
}

// The kernels read the four values as x, y, z, w, with z and w as exclusive limits: columns run
// from x to z - 1 and rows from y to w - 1.
cl_int4 RectArgument(ZL::ParamRect<CRect> rect) {
    cl_int4 value;
    value.s[0] = rect.left;
    value.s[1] = rect.top;
    value.s[2] = rect.right;
    value.s[3] = rect.bottom;
    return value;
}

// Cuts the rectangle to the frame: (-10, 5, 300, 90) in a 200 by 80 frame becomes (0, 5, 200, 80).
// A rectangle wholly outside comes back inverted, for example left 250 and right 200, so test the
// result with IsEmpty before using its size.
ZL::ParamRect<CRect> Clip(ZL::ParamRect<CRect> rect, std::int32_t width, std::int32_t height) {
    return ZL::ParamRect<CRect>(std::max(rect.left, 0), std::max(rect.top, 0),
                                std::min(rect.right, width), std::min(rect.bottom, height));
}

// Negative sizes count as empty too, which is how the inverted results of Clip are caught.
bool IsEmpty(ZL::ParamRect<CRect> rect) {
    return rect.Width() <= 0 || rect.Height() <= 0;
}

// One kernel launch runs on one device's compute context, so both frames' memory has to belong to
// that device.
bool SameDevice(const DeviceFrameAccess& a, const DeviceFrameAccess& b) {
    return a.device == b.device;
}

// A host frame in BGRA or BGRX bytes: the frame itself when it is one,
// else a BGRA copy.
ZL::InterfaceRef<FK::IVideoFrame> AsBGRA(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                         qrvmediatypes::RenderQuality quality) {
    const PixelFormat format = frame->GetPixelFormat();
    if (format == qrvmediatypes::kPixelFormat_BGRA_4444_8u ||
        format == qrvmediatypes::kPixelFormat_BGRX_4444_8u)
        return frame;
    // The copy has the size and pixel aspect ratio of the source, and the source's field type goes
    // into the copying. If creating or filling it fails, the result is an empty reference, which
    // the caller has to test for.
    const ZL::ParamRect<CRect> bounds = frame->GetBounds();
    ZL::InterfaceRef<FK::IVideoFrame> copy;
    if (PX::CreateVideoFrame(copy, qrvmediatypes::kPixelFormat_BGRA_4444_8u, bounds.Width(),
                             bounds.Height(), frame->GetPixelAspectRatio(), false, false) < 0)
        return {};
    if (PX::VideoFrameManipulators::CopyFrameWithFields(frame, copy, quality,
                                                        frame->GetFieldType()) < 0)
        return {};
    return copy;
}

}  // namespace

// Three OpenCL codes become the out-of-memory status, so that callers can tell a lack of memory
// from other errors; every other error becomes the general failure.
std::int32_t StatusFromOpenCLError(cl_int error) {
    switch (error) {
        case CL_SUCCESS:
            return FK::kResultOK;
        case CL_MEM_OBJECT_ALLOCATION_FAILURE:
        case CL_OUT_OF_RESOURCES:
        case CL_OUT_OF_HOST_MEMORY:
            return kResultOutOfMemory;
        default:
            return FK::kResultFailure;
    }
}

// Gives an empty handle when the device does not run OpenCL, when the program or the OpenCL
// library is not available, or when the program has no kernel of that name. The caller owns the
// new kernel through the handle, while the program stays with the device.
CLHandle<cl_kernel> CreateFrameKernel(Device& device, const char* name) {
    if (!RunsOpenCL(device)) return {};
    FrameKernelsLoader();
    auto program = static_cast<cl_program>(device.FindModule(kFrameKernelsModuleName));
    const OpenCLFunctions* cl = LoadOpenCL();
    if (!program || !cl) return {};
    cl_int error = CL_SUCCESS;
    CLHandle<cl_kernel> kernel(cl->CreateKernel(program, name, &error), cl->ReleaseKernel);
    if (error != CL_SUCCESS) return {};
    return kernel;
}

ZL::InterfaceRef<FK::IVideoFrame> UploadFrameImmediate(
    const boost::shared_ptr<Device>& device, const ZL::InterfaceRef<FK::IVideoFrame>& frame,
    PixelFormat deviceFormat, qrvmediatypes::RenderQuality quality, ZL::ParamRect<CRect> rect) {
    // The whole frame is uploaded, so a rect that is not empty is refused. As with the later
    // failures, the answer is an empty reference.
    if (!device || !frame || !IsEmpty(rect) || !IsDevicePixelFormat(deviceFormat)) return {};
    ComputeContext* compute = device->GetComputeContext();
    MemoryManager* memory = device->GetMemoryManager();
    if (!compute || !memory) return {};
    const ZL::InterfaceRef<FK::IVideoFrame> bgra = AsBGRA(frame, quality);
    // Both interfaces are asked of the BGRA frame, not of the one passed in, because the pixels
    // and row size must be those of the converted copy. If the conversion failed, they are empty
    // and the upload stops here.
    const ZL::InterfaceRef<FK::IHostPixelBuffer> pixels(bgra);
    const ZL::InterfaceRef<FK::IPixelBufferLayout> layout(bgra);
    if (!pixels || !layout) return {};
    const ZL::ParamRect<CRect> bounds = frame->GetBounds();
    const cl_int width = bounds.Width(), height = bounds.Height();
    const cl_int hostRowBytes = layout->GetRowBytes();
    // The host rows go to the device unchanged, padding included, and the kernel does the
    // conversion there. The cast comes before the multiplication, so that large frames are not
    // computed in 32 bits; 7680 bytes by 1080 rows takes 8,294,400 bytes.
    DeviceMemoryPtr staging = memory->Allocate(static_cast<std::size_t>(hostRowBytes) * height);
    if (!staging) return {};
    if (compute->WriteBuffer(staging->handle, pixels->GetPixels(),
                             static_cast<std::size_t>(hostRowBytes) * height) != CL_SUCCESS)
        return {};

    ZL::InterfaceRef<FK::IVideoFrame> result;
    if (CreateGPUVideoFrame(result, device, deviceFormat, width, height,
                            frame->GetPixelAspectRatio(), frame->GetFieldType(),
                            ZL::ParamPoint<CPoint>(bounds.left, bounds.top), 0, 0, nullptr,
                            frame.get()) < 0)
        return {};
    DeviceFrameAccess target;
    if (!GetDeviceFrameAccess(result, target)) return {};
    // Host rows are read as stored bottom row first, while device frames start at the top: with
    // 1080 rows, device row 0 is taken from host row 1079.
    const cl_int bottomUp = 1;
    // The fourth byte of BGRX is not alpha, so the kernel stores 1 in its place. The test looks at
    // the converted frame: a source of another format has become BGRA, and its alpha is kept.
    const cl_int ignoreAlpha = bgra->GetPixelFormat() == qrvmediatypes::kPixelFormat_BGRX_4444_8u;
    const cl_int hostPitch = hostRowBytes / 4;
    if (Run(*device, "DKUploadBGRA8", width, height, staging->handle, hostPitch, bottomUp,
            ignoreAlpha, target.memory, target.pitch, target.layout, width, height) < 0)
        return {};
    return result;
}

// Copies whole frame to whole frame, scaling when the sizes differ. CopyFrameRect does the work,
// including the check that both frames are on one device.
std::int32_t CopyFrame(const ZL::InterfaceRef<FK::IVideoFrame>& source,
                       const ZL::InterfaceRef<FK::IVideoFrame>& destination,
                       qrvmediatypes::RenderQuality quality) {
    DeviceFrameAccess from, to;
    if (!GetDeviceFrameAccess(source, from) || !GetDeviceFrameAccess(destination, to))
        return FK::kResultFailure;
    return CopyFrameRect(source, ZL::ParamRect<CRect>(0, 0, from.width, from.height), destination,
                         ZL::ParamRect<CRect>(0, 0, to.width, to.height), quality);
}

std::int32_t CopyFrameRect(const ZL::InterfaceRef<FK::IVideoFrame>& source,
                           ZL::ParamRect<CRect> sourceRect,
                           const ZL::InterfaceRef<FK::IVideoFrame>& destination,
                           ZL::ParamRect<CRect> destinationRect,
                           qrvmediatypes::RenderQuality quality) {
    DeviceFrameAccess from, to;
    if (!GetDeviceFrameAccess(source, from) || !GetDeviceFrameAccess(destination, to) ||
        !SameDevice(from, to))
        return FK::kResultFailure;
    // Each rectangle is clipped to its own frame, and the scale follows from what is left of the
    // two, not from the rectangles passed in.
    const ZL::ParamRect<CRect> src = Clip(sourceRect, from.width, from.height);
    const ZL::ParamRect<CRect> dst = Clip(destinationRect, to.width, to.height);
    if (IsEmpty(src) || IsEmpty(dst)) return FK::kResultFailure;
    // Medium quality and above blends neighbouring pixels, lower qualities take the nearest one.
    // The flag is a cl_int because the kernel's parameter is an int and the sizes must match.
    const cl_int linear = quality >= qrvmediatypes::kRenderQuality_Medium;
    return Run(*from.device, "DKCopyRect", dst.Width(), dst.Height(), from.memory, from.pitch,
               from.layout, RectArgument(src), to.memory, to.pitch, to.layout, RectArgument(dst),
               linear);
}

std::int32_t Composite(const ZL::InterfaceRef<FK::IVideoFrame>& layer,
                       const ZL::InterfaceRef<FK::IVideoFrame>& base,
                       const ZL::InterfaceRef<FK::IVideoFrame>& destination, float opacity,
                       std::int32_t blendMode) {
    DeviceFrameAccess top, bottom;
    // The kernel writes its result into the base, so the destination has to be the very same
    // frame, and normal blending is the one mode it computes.
    if (blendMode != kBlendMode_Normal || base != destination ||
        !GetDeviceFrameAccess(layer, top) || !GetDeviceFrameAccess(base, bottom) ||
        !SameDevice(top, bottom))
        return FK::kResultFailure;
    // Only the area common to both frames, counted from the top left corner, is composited; base
    // pixels beyond a smaller layer stay as they are.
    const cl_int width = std::min(top.width, bottom.width);
    const cl_int height = std::min(top.height, bottom.height);
    const cl_float clampedOpacity = std::clamp(opacity, 0.0f, 1.0f);
    return Run(*top.device, "DKCompositeOver", width, height, top.memory, top.pitch, top.layout,
               bottom.memory, bottom.pitch, bottom.layout, clampedOpacity, width, height);
}

std::int32_t DeinterlaceFrame(const ZL::InterfaceRef<FK::IVideoFrame>& frame, std::int32_t field) {
    DeviceFrameAccess access;
    if ((field != 0 && field != 1) || !GetDeviceFrameAccess(frame, access))
        return FK::kResultFailure;
    // Field 0 keeps the even rows and rebuilds the odd ones, field 1 the reverse. In a frame of 4
    // rows with field 0, row 1 becomes the mean of rows 0 and 2, and row 3, with nothing below it,
    // a copy of row 2.
    const cl_int keptParity = field;
    return Run(*access.device, "DKDeinterlace", access.width, access.height, access.memory,
               access.pitch, access.layout, keptParity, access.width, access.height);
}

std::int32_t PixelFormatConvert(const boost::shared_ptr<Device>& device, void* source,
                                std::int32_t sourceRowBytes, PixelFormat sourceFormat,
                                void* destination, std::int32_t destinationRowBytes,
                                PixelFormat destinationFormat, std::int32_t width,
                                std::int32_t height, qrvmediatypes::RenderQuality,
                                bool waitForCompletion, Event*) {
    if (!device || !source || !destination || !IsDevicePixelFormat(sourceFormat))
        return FK::kResultFailure;
    const auto src = static_cast<cl_mem>(source);
    const auto dst = static_cast<cl_mem>(destination);
    // The pitch counts padding as pixels: 100 half-float pixels take 800 bytes, aligned to 832,
    // which gives a pitch of 104. Row sizes should therefore be multiples of the pixel size.
    const cl_int srcPitch = sourceRowBytes / GetDevicePixelBytes(sourceFormat);
    const cl_int srcLayout = GetDevicePixelLayout(sourceFormat);
    // This failure stands when the destination format is neither BGRX bytes nor a device format.
    std::int32_t status = FK::kResultFailure;
    if (destinationFormat == qrvmediatypes::kPixelFormat_BGRX_4444_8u) {
        const cl_int dstPitch = destinationRowBytes / 4;
        status = Run(*device, "DKConvertToBGRX8", width, height, src, srcPitch, srcLayout, dst,
                     dstPitch, width, height);
    } else if (IsDevicePixelFormat(destinationFormat)) {
        const cl_int dstPitch = destinationRowBytes / GetDevicePixelBytes(destinationFormat);
        const cl_int dstLayout = GetDevicePixelLayout(destinationFormat);
        // For the two BGRX device formats the kernel multiplies the colours by alpha and stores
        // alpha 1; other device formats get the pixel values unchanged.
        const cl_int opaque = destinationFormat == qrvmediatypes::kPixelFormat_GPU_BGRX_4444_16f ||
                              destinationFormat == qrvmediatypes::kPixelFormat_GPU_BGRX_4444_32f;
        status = Run(*device, "DKConvertFloat", width, height, src, srcPitch, srcLayout, dst,
                     dstPitch, dstLayout, opaque, width, height);
    }
    // Waits only after a successful launch, which also proves that the compute context exists. The
    // result of the wait then replaces the status.
    if (status >= 0 && waitForCompletion) status = device->GetComputeContext()->Synchronize();
    return status;
}

std::int32_t CopyBufferToImage(const boost::shared_ptr<Device>& device, void* source,
                               std::int32_t sourceOffset, std::int32_t sourceRowBytes,
                               PixelFormat sourceFormat, cl_mem image, std::int32_t width,
                               std::int32_t height, bool opaque, bool waitForCompletion) {
    // The image is an OpenCL object, so CUDA devices are turned away here. The kernel indexes from
    // the start of the buffer, hence the offset must be 0.
    if (!device || !RunsOpenCL(*device) || !source || !image ||
        !IsDevicePixelFormat(sourceFormat) || sourceOffset != 0)
        return FK::kResultFailure;
    const cl_int pitch = sourceRowBytes / GetDevicePixelBytes(sourceFormat);
    const cl_int layout = GetDevicePixelLayout(sourceFormat);
    const cl_int opaqueArgument = opaque;
    std::int32_t status = Run(*device, "DKCopyToImage", width, height, static_cast<cl_mem>(source),
                              pitch, layout, image, opaqueArgument, width, height);
    if (status >= 0 && waitForCompletion) status = device->GetComputeContext()->Synchronize();
    return status;
}

std::int32_t FillWithColor(const boost::shared_ptr<Device>& device, void* destination,
                           std::int32_t rowBytes, PixelFormat format, std::int32_t width,
                           std::int32_t height, ZL::ParamRect<CRect> rect, const float colour[4]) {
    if (!device || !destination || !IsDevicePixelFormat(format)) return FK::kResultFailure;
    const ZL::ParamRect<CRect> area = Clip(rect, width, height);
    // Nothing to fill counts as success, unlike in CopyFrameRect, where an empty rectangle is a
    // failure.
    if (IsEmpty(area)) return FK::kResultOK;
    const cl_int pitch = rowBytes / GetDevicePixelBytes(format);
    const cl_int layout = GetDevicePixelLayout(format);
    // The colour is stored as given, so its order is that of the pixels: b, g, r, a.
    const cl_float4 value = {{colour[0], colour[1], colour[2], colour[3]}};
    // Launches over the area's size only, and the kernel adds the corner: for (10, 20, 60, 50)
    // there are 50 by 30 pixels, and work item (0, 0) writes column 10, row 20.
    return Run(*device, "DKFill", area.Width(), area.Height(), static_cast<cl_mem>(destination),
               pitch, layout, RectArgument(area), value);
}

std::int32_t FillWithTransparentBlack(const boost::shared_ptr<Device>& device, void* destination,
                                      std::int32_t rowBytes, PixelFormat format, std::int32_t width,
                                      std::int32_t height, ZL::ParamRect<CRect> rect) {
    // Alpha is zero as well as the colours, so the area vanishes when it is composited over
    // something else.
    const float transparentBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    return FillWithColor(device, destination, rowBytes, format, width, height, rect,
                         transparentBlack);
}

// Answers the same size for every kernel, equal to the block of the CUDA launches above.
dim3 FindThreadBlockSize2DFromMetalKernel(void*) {
    return dim3{16, 16, 1};
}

}  // namespace DK
