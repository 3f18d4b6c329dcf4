// Implements the checkerboard kernel path.
#include "display/DeviceCheckerboard.h"

#include "DK/DevicePixelFormats.h"
#include "DK/GPUVideoFrame.h"
#include "FK/FrameInterfaces.h"
#include "ZL/Exception.h"
#include "display/DeviceConversion.h"
#include "display/DeviceFormats.h"
#include "display/DeviceKernels.h"
#include "kernels/TransparencyGrid.h"

namespace LP {

namespace {

// Fills a new device frame with the transparency grid by running one OpenCL kernel over it. The
// frame is made first, in the format chosen for the device and quality, then its pointer and pitch
// are passed to the kernel with the picture and cell sizes. The kernel cache is shared by all
// calls and is asked for the kernel of the device at hand.
KernelCache& GridKernels() {
    static KernelCache cache(kernels::kTransparencyGridName, kernels::kKernel_TransparencyGrid);
    return cache;
}

}  // namespace

ZL::InterfaceRef<FK::IVideoFrame> MakeCheckerboardFrame(const boost::shared_ptr<DK::Device>& device,
                                                        ZL::ParamRect<CRect> rect, int cell,
                                                        qrvmediatypes::RenderQuality quality) {
    if (!device || cell < 1 || rect.IsEmpty()) return {};
    const qrvmediatypes::PixelFormat format = ChooseDeviceFrameFormat(*device, quality);
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    if (DK::CreateGPUVideoFrame(
            frame, device, format, rect.Width(), rect.Height(),
            qrvmediatypes::kPixelAspectRatio_Square, qrvmediatypes::kFieldType_Progressive,
            ZL::ParamPoint<CPoint>(rect.left, rect.top), 0, 0, nullptr, nullptr) < 0)
        return {};
    const ZL::InterfaceRef<FK::IGPUPixelBuffer> buffer(frame);
    const ZL::InterfaceRef<FK::IPixelBufferLayout> layout(frame);
    if (!buffer || !layout) throw ZL::NullInterfaceException();
    // The handles below are cast to OpenCL types, so devices of other frameworks must leave here.
    if (device->GetFramework() != DK::kDeviceFramework_OpenCL) return {};
    auto kernel = static_cast<cl_kernel>(GridKernels().Get(*device));
    DK::ComputeContext* compute = device->GetComputeContext();
    if (!kernel || !compute) return {};
    const cl_mem pixels = static_cast<cl_mem>(buffer->GetDevicePointer());
    // The kernel counts its pitch in pixels: a row of 1600 bytes at 16 bytes a pixel is passed as
    // 100.
    const cl_int pitch = layout->GetRowBytes() / DK::GetDevicePixelBytes(format);
    const cl_int formatArgument = DeviceFormatArgument(format);
    const cl_int width = rect.Width(), height = rect.Height(), cellSize = cell;
    if (compute->SetKernelArguments(kernel, pixels, pitch, formatArgument, width, height,
                                    cellSize) != CL_SUCCESS)
        return {};
    // The grid is rounded up to whole blocks and can reach past the frame: a width of 100 with
    // blocks 16 wide launches 7 blocks, or 112 columns.
    const LaunchShape shape = ChooseLaunchShape(*device, kernel, width, height);
    if (compute->Launch2D(kernel, shape.grid, shape.block) != CL_SUCCESS) return {};
    return frame;
}

}  // namespace LP
