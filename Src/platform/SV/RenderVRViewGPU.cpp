// Implements SV/RenderVRViewGPU.h with the program of ViewKernelSource.h.
#include "SV/RenderVRViewGPU.h"

#include "DK/CLHandle.h"
#include "DK/DeviceFrameAccess.h"
#include "DK/FrameKernelSource.h"
#include "DK/FrameKernels.h"
#include "DK/OpenCLLibrary.h"
#include "DK/OpenCLModuleLoader.h"
#include "SV/ViewKernelSource.h"
#include "SV/ViewProjection.h"

namespace SV {

namespace {

// Renders the flat view of a device picture by launching one OpenCL kernel over the view's pixels.
// RenderVRViewGPU checks its inputs before it queues anything, which is why refused calls leave
// dst unchanged. It then computes the camera projection in doubles on the host, narrows it to
// floats and passes it as kernel arguments. The kernel comes from a program that must be
// registered under its module name before the device is asked for it.
constexpr float kByteScale = 255.0f;

DK::CLHandle<cl_kernel> CreateRenderViewKernel(DK::Device& device) {
    // Registering here too lets the lookup below find the program when no Initialize came first;
    // repeated calls cost only a check of a static.
    RegisterViewKernels();
    auto program = static_cast<cl_program>(device.FindModule(kViewKernelsModuleName));
    const DK::OpenCLFunctions* cl = DK::LoadOpenCL();
    if (!program || !cl) return {};
    cl_int error = CL_SUCCESS;
    // Each call makes its own kernel object, because arguments are stored in the kernel and
    // concurrent renders sharing one would overwrite each other's.
    DK::CLHandle<cl_kernel> kernel(cl->CreateKernel(program, kRenderViewKernelName, &error),
                                   cl->ReleaseKernel);
    if (error != CL_SUCCESS) return {};
    return kernel;
}

// The fourth component is padding: the kernel reads only xyz of the vectors passed this way.
cl_float4 Float4(const Vector3& v) {
    return {
        {static_cast<cl_float>(v.x), static_cast<cl_float>(v.y), static_cast<cl_float>(v.z), 0.0f}};
}

cl_float4 Float4(double a, double b, double c, double d) {
    return {{static_cast<cl_float>(a), static_cast<cl_float>(b), static_cast<cl_float>(c),
             static_cast<cl_float>(d)}};
}

// The colour as the host view stores it (bytes b, g, r, 255), in floats.
cl_float4 BackgroundPixel(ZL::ParamColor<unsigned long> background) {
    // Blue comes first to match the b, g, r, a order of device pixels; a blue byte of 51 becomes
    // 51 / 255 = 0.2.
    return {{background.Blue() / kByteScale, background.Green() / kByteScale,
             background.Red() / kByteScale, 1.0f}};
}

bool IsFrameOf(const DK::DeviceFrameAccess& frame, const boost::shared_ptr<DK::Device>& device) {
    return frame.device == device;
}

}  // namespace

void RegisterViewKernels() {
    // The function-local static is built once even when threads race here. The pixel access source
    // goes in before the view source, which calls its LoadPixel and StorePixel.
    static const DK::OpenCLModuleLoader loader([](DK::OpenCLModuleSources& sources) {
        sources.AddKernel(kViewKernelsModuleName);
        sources.AddKernelString(DK::kDevicePixelAccessSource);
        sources.AddKernelString(kViewKernelsSource);
    });
}

std::int32_t RenderVRViewGPU(const boost::shared_ptr<DK::Device>& device,
                             const ZL::InterfaceRef<FK::IVideoFrame>& src,
                             const ZL::InterfaceRef<FK::IVideoFrame>& dst,
                             ZL::ParamColor<unsigned long> background,
                             const boost::shared_ptr<VRDrawContext>& context) {
    // The null test on context must precede IsRenderableView, which takes the dereferenced object.
    if (!device || !context || !IsRenderableView(*context)) return FK::kResultFailure;
    DK::DeviceFrameAccess from, to;
    // The order matters: to.compute is read only after both frames have given device access and
    // proved to belong to device.
    if (!DK::GetDeviceFrameAccess(src, from) || !DK::GetDeviceFrameAccess(dst, to) ||
        !IsFrameOf(from, device) || !IsFrameOf(to, device) ||
        to.compute->GetFramework() != DK::kDeviceFramework_OpenCL)
        return FK::kResultFailure;
    const DK::CLHandle<cl_kernel> kernel = CreateRenderViewKernel(*device);
    if (!kernel) return FK::kResultFailure;

    const ViewProjection projection =
        MakeViewProjection(*context, to.width, to.height, from.width, from.height);
    const cl_int2 pictureSize{{from.width, from.height}};
    const cl_int wraps = projection.wraps;
    const cl_int2 viewSize{{to.width, to.height}};
    // Packed in the order the kernel unpacks it: x and y scale and offset longitude, z and w do so
    // for latitude.
    const cl_float4 mapping = Float4(projection.columnsPerRadian, projection.columnAtCentre,
                                     projection.rowsPerRadian, projection.rowAtCentre);
    const cl_float2 halfSpans{{static_cast<cl_float>(projection.halfLongitudeSpan),
                               static_cast<cl_float>(projection.halfLatitudeSpan)}};
    // Arguments are matched by position, so this list must follow SVRenderView's parameter order
    // exactly.
    cl_int error = to.compute->SetKernelArguments(
        kernel.Get(), from.memory, from.pitch, from.layout, pictureSize, wraps, to.memory, to.pitch,
        to.layout, viewSize, Float4(projection.corner), Float4(projection.columnStep),
        Float4(projection.rowStep), mapping, halfSpans, BackgroundPixel(background));
    if (error == CL_SUCCESS) error = to.compute->LaunchOver(kernel.Get(), to.width, to.height);
    return DK::StatusFromOpenCLError(error);
}

}  // namespace SV
