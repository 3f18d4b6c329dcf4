// The drawing operations of a surface, used by the library's own drawing
// code (a drawing session, the asynchronous calls, the overlays).
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>

#include "FK/IVideoFrame.h"
#include "FieldDisplay.h"
#include "ZL/InterfaceRef.h"
#include "ZL/Param.h"
#include "ZL/ZLUnknown.h"
#include "qrvmediatypes/RenderQuality.h"
#include "surface/FrameDrawRequest.h"

namespace SV {
struct VRDrawContext;
}

// BeginDrawing, the four drawing operations and EndDrawing are called on
// the display thread, in one pass. The order of the operations is fixed.
class ISurfacePrivate : public ZLUnknown {
public:
    static constexpr ZL::ZLGUID kInterfaceID = {
        0x8E8A0A7A, 0x6D3B, 0x4EBB, {0x97, 0xA0, 0x6B, 0x7E, 0xA8, 0x29, 0xB7, 0xA1}};

    // The calling thread is the thread of the surface's executor.
    virtual bool IsDisplayThread() = 0;
    // Releases pooled GPU memory up to bytes (all ones: everything) and
    // answers the bytes freed. Any thread.
    virtual std::uint64_t PurgeCachedMemory(std::uint64_t bytes) = 0;
    // Opens a drawing pass; pair with EndDrawing.
    virtual void BeginDrawing() = 0;
    // Queues frame (may be null) for the pass: sourceRect of the frame into
    // destRect of the surface, both normalised with a top-left origin;
    // colour fills what the frame leaves uncovered; a vrContext draws a
    // 360-degree view instead.
    virtual void DrawVideoFrame(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                ZL::ParamRect<float> sourceRect, LP::FieldDisplay fieldDisplay,
                                qrvmediatypes::RenderQuality quality, ZL::ParamRect<float> destRect,
                                ZL::ParamColor<unsigned long> colour,
                                const boost::shared_ptr<SV::VRDrawContext>& vrContext) = 0;
    // Any thread: request is the newest frame handed over for drawing
    // later, as DrawVideoFrame would queue it; replacesWaiting when it
    // replaced one not yet drawn, which never will be. The surface may
    // begin its work on the frame now.
    virtual void ConvertAhead(const LP::FrameDrawRequest& request, bool replacesWaiting) = 0;
    // Fills rect (surface pixels, top-left origin) opaque, over the frames
    // queued before; an all-zero rect fills the whole surface.
    virtual void DrawFilledRectangle(ZL::ParamColor<unsigned long> colour,
                                     ZL::ParamRect<CRect> rect) = 0;
    // White text with a dark shadow, lines split at line feeds, at the top
    // left of rect (of the whole surface when rect is empty or reaches out).
    virtual void DrawDebugText(const std::string& text, ZL::ParamRect<CRect> rect) = 0;
    // Paints rect (surface pixels, top-left origin) with the checkerboard
    // over what was drawn before: cells of cell pixels, fore in the top-left
    // one and back in its neighbours. False, with nothing drawn, when the
    // surface has no checkerboard program.
    virtual bool DrawCheckerboard(ZL::ParamRect<CRect> rect, int cell,
                                  ZL::ParamColor<unsigned long> fore,
                                  ZL::ParamColor<unsigned long> back) = 0;
    // Closes the pass: draws what is queued and presents the back buffer.
    virtual void EndDrawing() = 0;
    // Frees the GL objects and the hold on the window; every drawing
    // operation does nothing afterwards.
    virtual void ReleaseResources() = 0;
};
