// The drawing session: one pass on a surface, forwarded to its drawing
// operations.
#include <cstdio>
#include <exception>

#include "api/Lumenpane.h"
#include "geometry/ViewportGeometry.h"
#include "surface/ISurfacePrivate.h"

namespace LP {
namespace {

// The drawing operations of surface; raises ZL::NullInterfaceException when
// surface is null or not the library's.
ISurfacePrivate& Drawing(const ZL::InterfaceRef<ISurface>& surface) {
    // The temporary reference ends with this statement, so the caller must hold its own for as
    // long as it uses the result; mSurface does that for the session.
    return ZL::InterfaceRef<ISurfacePrivate>(surface).Required();
}

}  // namespace

// If BeginDrawing throws, the object was never constructed and its destructor does not run, so
// EndDrawing is not called for that pass.
DrawingSession::DrawingSession(const ZL::InterfaceRef<ISurface>& surface) : mSurface(surface) {
    Drawing(mSurface).BeginDrawing();
}

// Destructors are noexcept by default, so an exception leaving this one would end the process;
// both handlers report and swallow it instead.
DrawingSession::~DrawingSession() {
    try {
        Drawing(mSurface).EndDrawing();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Lumenpane: closing a drawing pass failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Lumenpane: closing a drawing pass failed\n");
    }
}

void DrawingSession::DrawVideoFrame(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                    ZL::ParamRect<float> sourceRect, FieldDisplay fieldDisplay,
                                    qrvmediatypes::RenderQuality quality,
                                    ZL::ParamRect<float> destRect,
                                    ZL::ParamColor<unsigned long> colour,
                                    const boost::shared_ptr<SV::VRDrawContext>& vrContext) {
    ISurfacePrivate& drawing = Drawing(mSurface);
    const std::optional<ZL::ParamRect<float>> source = SaturatedNormalisedRect(sourceRect);
    const std::optional<ZL::ParamRect<float>> dest = SaturatedNormalisedRect(destRect);
    // Only this draw is skipped; the pass stays open for later ones.
    if (!source || !dest) return;
    drawing.DrawVideoFrame(frame, *source, fieldDisplay, quality, *dest, colour, vrContext);
}

void DrawingSession::DrawFilledRectangle(ZL::ParamColor<unsigned long> colour,
                                         ZL::ParamRect<CRect> rect) {
    // With members held within 2^29 either side, a width or height is at most 2^30, which still
    // fits a signed 32-bit integer.
    Drawing(mSurface).DrawFilledRectangle(colour, SaturatedPixelRect(rect));
}

void DrawingSession::DrawDebugText(const std::string& text, ZL::ParamRect<CRect> rect) {
    Drawing(mSurface).DrawDebugText(text, SaturatedPixelRect(rect));
}

ZL::InterfaceRef<ISurface> DrawingSession::GetSurface() const {
    // Returns a copy, so the caller's reference can outlive the session.
    return mSurface;
}

}  // namespace LP
