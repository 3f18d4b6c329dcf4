// The drawing session: one pass on a surface, forwarded to its drawing
// operations.
#include <cstdio>
#include <exception>

#include "api/Lumenpane.h"

namespace LP {

// Brackets a drawing pass: construction begins it, the calls between are forwarded to the
// surface's private interface, and destruction ends it. If beginning raises, the destructor does
// not run, so an end is never sent for a pass that failed to open.
DrawingSession::DrawingSession(const ZL::InterfaceRef<ISurface>& surface) : mSurface(surface) {
    Drawing().BeginDrawing();
}

DrawingSession::~DrawingSession() {
    // An exception leaving a destructor would end the process, so failures are only reported here.
    try {
        Drawing().EndDrawing();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Lumenpane: closing a drawing pass failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Lumenpane: closing a drawing pass failed\n");
    }
}

// The interface is looked up for every call from the reference held in mSurface, which keeps the
// surface alive for the whole pass.
ISurfacePrivate& DrawingSession::Drawing() const {
    return ZL::InterfaceRef<ISurfacePrivate>(mSurface).Required();
}

void DrawingSession::DrawVideoFrame(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                    ZL::ParamRect<float> sourceRect, FieldDisplay fieldDisplay,
                                    qrvmediatypes::RenderQuality quality,
                                    ZL::ParamRect<float> destRect,
                                    ZL::ParamColor<unsigned long> colour,
                                    const boost::shared_ptr<SV::VRDrawContext>& vrContext) {
    Drawing().DrawVideoFrame(frame, sourceRect, fieldDisplay, quality, destRect, colour, vrContext);
}

void DrawingSession::DrawFilledRectangle(ZL::ParamColor<unsigned long> colour,
                                         ZL::ParamRect<CRect> rect) {
    Drawing().DrawFilledRectangle(colour, rect);
}

void DrawingSession::DrawDebugText(const std::string& text, ZL::ParamRect<CRect> rect) {
    Drawing().DrawDebugText(text, rect);
}

ZL::InterfaceRef<ISurface> DrawingSession::GetSurface() const {
    return mSurface;
}

}  // namespace LP
