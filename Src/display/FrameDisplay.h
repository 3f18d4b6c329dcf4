// The frame display of a surface: the batch of queued frames turned into
// pixels.
#pragma once

#include "display/BaseFrameDisplay.h"

namespace LP {

class FrameDisplay : public BaseFrameDisplay {
public:
    // For device (may be empty) and the surface's context; on the display
    // thread.
    FrameDisplay(const boost::shared_ptr<DK::Device>& device,
                 const boost::shared_ptr<OpenGLContext>& context);
    ~FrameDisplay() override;

    // Nothing is pooled yet: answers 0.
    std::uint64_t PurgeCachedMemory(std::uint64_t bytes) override;
    // With a device the device-resident formats, else the two packed host
    // formats every display draws.
    std::vector<qrvmediatypes::PixelFormat> GetSupportedPixelFormats() const override;
    // No frame path exists yet: the batch is released without drawing
    // anything, so a pass shows only the background its surface filled.
    void DrawFrames(std::vector<FrameDrawRequest>& requests,
                    ZL::ParamRect<CRect> viewport) override;

private:
    boost::shared_ptr<DK::Device> mDevice;
    boost::shared_ptr<OpenGLContext> mContext;
};

// A FrameDisplay behind the surface's seam.
FrameDisplayPtr MakeFrameDisplay(const boost::shared_ptr<DK::Device>& device,
                                 const boost::shared_ptr<OpenGLContext>& context);

}  // namespace LP
