// Implements probe/DeviceProbeFrame.h.
#include "probe/DeviceProbeFrame.h"

#include "DK/GPUVideoFrame.h"
#include "FK/FrameInterfaces.h"
#include "ZL/Exception.h"
#include "qrvmediatypes/FieldType.h"

namespace LP {
namespace {

// Asks the device library for a square progressive GPU frame, queries it for the kernels interface
// and hands that out as an IProbeFrame whose two calls forward straight to the library. The
// wrapper keeps only the kernels reference; the local frame reference ends when
// CreateDeviceProbeFrame returns.
class KernelsProbeFrame : public IProbeFrame {
public:
    explicit KernelsProbeFrame(ZL::InterfaceRef<FK::IGPUFrameKernels> kernels)
        : mKernels(std::move(kernels)) {}

    std::int32_t RunKernelA() override { return mKernels->RunKernelA(); }
    std::int32_t RunKernelB() override { return mKernels->RunKernelB(); }

private:
    ZL::InterfaceRef<FK::IGPUFrameKernels> mKernels;
};

}  // namespace

std::unique_ptr<IProbeFrame> CreateDeviceProbeFrame(const boost::shared_ptr<DK::Device>& device,
                                                    qrvmediatypes::PixelFormat format,
                                                    std::int32_t& status) {
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    status = DK::CreateGPUVideoFrame(frame, device, format, kProbeFrameEdge, kProbeFrameEdge,
                                     qrvmediatypes::kPixelAspectRatio_Square,
                                     qrvmediatypes::kFieldType_Progressive,
                                     ZL::ParamPoint<CPoint>(0, 0), 0, 0, nullptr, nullptr);
    // Only a negative status counts as failure, so zero and positive ones go on to the interface
    // query.
    if (status < 0) return nullptr;
    ZL::InterfaceRef<FK::IGPUFrameKernels> kernels(frame);
    // Here status is still non-negative, so a caller learns of this case from the exception alone.
    if (!kernels) throw ZL::NullInterfaceException();
    return std::make_unique<KernelsProbeFrame>(std::move(kernels));
}

}  // namespace LP
