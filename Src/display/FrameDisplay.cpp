// The frame display: its format lists and the batch entry point.
#include "display/FrameDisplay.h"

#include <boost/make_shared.hpp>

#include "qrvmediatypes/PixelFormats.h"

namespace LP {

FrameDisplay::FrameDisplay(const boost::shared_ptr<DK::Device>& device,
                           const boost::shared_ptr<OpenGLContext>& context)
    : mDevice(device), mContext(context) {}

FrameDisplay::~FrameDisplay() = default;

std::uint64_t FrameDisplay::PurgeCachedMemory(std::uint64_t) {
    return 0;
}

std::vector<qrvmediatypes::PixelFormat> FrameDisplay::GetSupportedPixelFormats() const {
    using namespace qrvmediatypes;
    if (mDevice)
        return {kPixelFormat_GPU_BGRA_4444_16f, kPixelFormat_GPU_BGRA_4444_32f, kPixelFormat_Any};
    return {kPixelFormat_BGRA_4444_8u, kPixelFormat_BGRX_4444_8u};
}

void FrameDisplay::DrawFrames(std::vector<FrameDrawRequest>& requests, ZL::ParamRect<CRect>) {
    requests.clear();
}

FrameDisplayPtr MakeFrameDisplay(const boost::shared_ptr<DK::Device>& device,
                                 const boost::shared_ptr<OpenGLContext>& context) {
    return boost::make_shared<FrameDisplay>(device, context);
}

}  // namespace LP
