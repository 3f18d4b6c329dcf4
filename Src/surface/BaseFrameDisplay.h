// What a surface needs of the object that turns its queued frames into
// pixels.
#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <vector>

#include "ZL/Param.h"
#include "qrvmediatypes/PixelFormat.h"
#include "surface/FrameDrawRequest.h"

namespace DK {
class Device;
}

namespace LP {

class OpenGLContext;

// Every operation but ConvertAhead runs on the display thread with the
// surface's context current.
class BaseFrameDisplay {
public:
    // Any thread, never while the display is destroyed: request, to be
    // drawn into viewport, is the newest the host handed the surface;
    // replacesWaiting when it replaced one not yet drawn, which never will
    // be. A display may start its work on the frame now.
    virtual void ConvertAhead(const FrameDrawRequest& request, ZL::ParamRect<CRect> viewport,
                              bool replacesWaiting) = 0;
    // Releases pooled GPU memory up to bytes (all ones: everything); answers
    // the bytes released. 0 asks for nothing and answers 0.
    virtual std::uint64_t PurgeCachedMemory(std::uint64_t bytes) = 0;
    // The formats the host may render frames in for this display.
    virtual std::vector<qrvmediatypes::PixelFormat> GetSupportedPixelFormats() const = 0;
    // Raises ZL::NullInterfaceException when frame (not null) lacks an
    // interface the display needs to draw it; called when a frame is queued,
    // so that a bad frame is refused before any batch holds it.
    virtual void RequireDrawable(const ZL::InterfaceRef<FK::IVideoFrame>& frame) const = 0;
    // Draws the batch, in order, into viewport (the surface's pixel
    // rectangle). The caller passes a non-empty batch and a viewport of
    // positive width and height; a drawn batch is emptied, a batch that
    // could not be drawn is left as it was.
    virtual void DrawFrames(std::vector<FrameDrawRequest>& requests,
                            ZL::ParamRect<CRect> viewport) = 0;
    // Paints rect of viewport (both surface pixels) with the checkerboard:
    // cells of cell pixels, fore in the top-left one. False, with nothing
    // drawn, when the display has no checkerboard program.
    virtual bool DrawCheckerboard(ZL::ParamRect<CRect> viewport, ZL::ParamRect<CRect> rect,
                                  int cell, ZL::ParamColor<unsigned long> fore,
                                  ZL::ParamColor<unsigned long> back) = 0;
    virtual ~BaseFrameDisplay() = default;
};

using FrameDisplayPtr = boost::shared_ptr<BaseFrameDisplay>;

// Makes the frame display of a new surface, on the display thread, for the
// surface's device (may be empty) and context.
using FrameDisplayMaker = boost::function<FrameDisplayPtr(
    const boost::shared_ptr<DK::Device>& device, const boost::shared_ptr<OpenGLContext>& context)>;

}  // namespace LP
