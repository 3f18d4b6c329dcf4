// Painting around and under a picture before it is drawn: the caller's
// colour in the bands, black or the checkerboard where the picture shows
// what lies beneath.
#include "ZL/Exception.h"
#include "api/Lumenpane.h"
#include "api/TransparencyDecisions.h"
#include "display/DevicePixelFormats.h"
#include "geometry/ViewportGeometry.h"
#include "qrvmediatypes/PixelFormatFlags.h"

namespace LP {

// Turns the arguments into RevealInputs, lets PlanAlphaReveal choose what to paint, then carries
// out that plan through the session. Call it before the frame's own draw in the same session, as
// DrawPendingFrame does, or its fills would cover the picture.
void ClearSurfaceIfFrameRevealsAlpha(DrawingSession& scope,
                                     const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                     ZL::ParamRect<float> sourceRect, ZL::ParamRect<float> destRect,
                                     ZL::ParamColor<unsigned long> colour, bool drawGrid,
                                     qrvmediatypes::RenderQuality quality, bool ignoreAlpha) {
    // A null frame leaves before the surface is looked at, and the frame calls below rely on it.
    if (!frame) return;
    const ZL::InterfaceRef<ISurface> surface = scope.GetSurface();
    if (!surface) throw ZL::NullInterfaceException();
    const std::optional<ZL::ParamRect<float>> source = SaturatedNormalisedRect(sourceRect);
    const std::optional<ZL::ParamRect<float>> dest = SaturatedNormalisedRect(destRect);
    // A rectangle with a NaN member has no usable position, so nothing is painted.
    if (!source || !dest) return;
    sourceRect = *source;
    destRect = *dest;
    RevealInputs inputs;
    inputs.surface = surface->GetDisplaySize();
    // Starts as the whole surface; the next call narrows it in place to the part destRect names.
    inputs.destination = inputs.surface;
    ScaleToDestination(destRect, inputs.destination);
    inputs.picture = FitFrameInView(frame->GetBounds(), frame->GetPixelAspectRatio(),
                                    inputs.destination, sourceRect);
    const qrvmediatypes::PixelFormat format = frame->GetPixelFormat();
    inputs.fullSourceRect = IsFullRectangle(sourceRect);
    // With ignoreAlpha set, a blended format is planned for as if it were opaque.
    inputs.hasAlpha = !ignoreAlpha && qrvmediatypes::IsBlended(format);
    inputs.deviceFormat = IsDevicePixelFormat(format);
    inputs.drawGrid = drawGrid;
    // The conversion yields an empty reference when the surface lacks the full-screen interface,
    // so it serves as the test.
    inputs.fullScreen = static_cast<bool>(ZL::InterfaceRef<IFullScreenSurface>(surface));
    inputs.colour = colour;
    const RevealPlan plan = PlanAlphaReveal(inputs);
    for (const Fill& fill : plan.fills) scope.DrawFilledRectangle(fill.colour, fill.rect);
    // Comes after the fills, since a later fill over the same pixels would hide the checkerboard.
    if (plan.grid) DrawCheckeredTransparencyGrid(scope, inputs.picture, quality);
}

}  // namespace LP
