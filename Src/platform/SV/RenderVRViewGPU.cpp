// Implements SV/RenderVRViewGPU.h through a host round trip.
#include "SV/RenderVRViewGPU.h"

#include <cstring>
#include <vector>

#include "DK/ComputeContext.h"
#include "DK/DeviceFrameAccess.h"
#include "DK/FrameKernels.h"
#include "DK/MemoryManager.h"
#include "FK/FrameInterfaces.h"
#include "PX/VideoFrames.h"
#include "SV/RenderVRView.h"
#include "qrvmediatypes/PixelFormats.h"

namespace SV {

namespace {

// Renders a device frame's view by way of the host. ReadBack converts src into a tightly packed
// staging buffer and brings it into a host frame, RenderVRViewCPU draws from that into a second
// host frame of dst's size, and the result is uploaded in dst's format and copied into dst. Both
// host frames are BGRA because the host renderer wants equal formats. dst is written only by the
// last step, so an earlier failure leaves it as it was.
constexpr std::int32_t kBGRABytes = 4;

// A BGRA host copy of a device frame: its colours premultiplied over black
// and opaque, as the display shows it.
ZL::InterfaceRef<FK::IVideoFrame> ReadBack(const DK::DeviceFrameAccess& frame) {
    const std::int32_t rowBytes = frame.width * kBGRABytes;
    // Widened before multiplying, so the total is not computed in 32 bits.
    const std::size_t bytes = static_cast<std::size_t>(rowBytes) * frame.height;
    DK::DeviceMemoryPtr staging = frame.device->GetMemoryManager()->Allocate(bytes);
    if (!staging) return {};
    // BGRX has the same four-byte pixels as the BGRA host frame, so the rows can be copied over
    // unchanged later.
    if (DK::PixelFormatConvert(frame.device, frame.memory, frame.rowBytes, frame.format,
                               staging->handle, rowBytes, qrvmediatypes::kPixelFormat_BGRX_4444_8u,
                               frame.width, frame.height, qrvmediatypes::kRenderQuality_Max, true,
                               nullptr) < 0)
        return {};
    std::vector<std::uint8_t> rows(bytes);
    if (frame.compute->ReadBuffer(staging->handle, rows.data(), bytes) != CL_SUCCESS) return {};
    ZL::InterfaceRef<FK::IVideoFrame> host;
    if (PX::CreateVideoFrame(host, qrvmediatypes::kPixelFormat_BGRA_4444_8u, frame.width,
                             frame.height, qrvmediatypes::kPixelAspectRatio_Square, false,
                             false) < 0)
        return {};
    // The temporary reference goes away at the end of the statement; host keeps the frame, and
    // with it the pixels, alive.
    auto* pixels =
        static_cast<std::uint8_t*>(ZL::InterfaceRef<FK::IHostPixelBuffer>(host)->GetPixels());
    // Host rows may be longer than the packed staging rows, so the copy goes row by row. For
    // height 3, rows 0, 1, 2 land in memory rows 2, 1, 0.
    const std::int32_t hostRowBytes = ZL::InterfaceRef<FK::IPixelBufferLayout>(host)->GetRowBytes();
    // Host 4:4:4 rows are stored bottom-up.
    for (std::int32_t y = 0; y < frame.height; ++y)
        std::memcpy(pixels + static_cast<std::size_t>(frame.height - 1 - y) * hostRowBytes,
                    rows.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    return host;
}

}  // namespace

std::int32_t RenderVRViewGPU(const boost::shared_ptr<DK::Device>& device,
                             const ZL::InterfaceRef<FK::IVideoFrame>& src,
                             const ZL::InterfaceRef<FK::IVideoFrame>& dst,
                             ZL::ParamColor<unsigned long> background,
                             const boost::shared_ptr<VRDrawContext>& context) {
    DK::DeviceFrameAccess from, to;
    // Both frames must belong to the given device, since the upload and the final copy take place
    // there.
    if (!device || !context || !DK::GetDeviceFrameAccess(src, from) ||
        !DK::GetDeviceFrameAccess(dst, to) || from.device != device || to.device != device)
        return FK::kResultFailure;
    const ZL::InterfaceRef<FK::IVideoFrame> hostSource = ReadBack(from);
    ZL::InterfaceRef<FK::IVideoFrame> hostView;
    if (!hostSource ||
        PX::CreateVideoFrame(hostView, qrvmediatypes::kPixelFormat_BGRA_4444_8u, to.width,
                             to.height, qrvmediatypes::kPixelAspectRatio_Square, false, false) < 0)
        return FK::kResultFailure;
    if (RenderVRViewCPU(hostSource, hostView, background, context) < 0) return FK::kResultFailure;
    const ZL::InterfaceRef<FK::IVideoFrame> deviceView = DK::UploadFrameImmediate(
        device, hostView, to.format, qrvmediatypes::kRenderQuality_Max, ZL::ParamRect<CRect>());
    if (!deviceView) return FK::kResultFailure;
    // Any negative code from the copy is reported as the one failure code.
    return DK::CopyFrame(deviceView, dst, qrvmediatypes::kRenderQuality_Max) < 0
               ? FK::kResultFailure
               : FK::kResultOK;
}

}  // namespace SV
