// The transparency checkerboard: a fragment program when GLSL works,
// filled rectangles otherwise.
#include "ZL/Exception.h"
#include "api/Lumenpane.h"
#include "api/TransparencyDecisions.h"
#include "display/CheckerQuad.h"
#include "probe/CapabilityMask.h"
#include "surface/CapabilityBits.h"

namespace LP {
namespace {

// A rectangle less than a pixel wide: filling it draws nothing but first
// draws the frames queued in the session, so the grid lands over them as
// rectangles do.
constexpr ZL::ParamRect<CRect> kNothing(0, 0, 0, 1);

}  // namespace

void DrawCheckeredTransparencyGrid(DrawingSession& scope, ZL::ParamRect<CRect> rect,
                                   qrvmediatypes::RenderQuality quality) {
    const ZL::InterfaceRef<ISurface> surface = scope.GetSurface();
    if (!surface) throw ZL::NullInterfaceException();
    const int cell = CheckerCellSize(surface->GetDisplayScaleFactor());
    // The device kernel path comes with device frames; until then surfaces
    // with a device paint through the GL paths as well.
    if ((GetCapabilityMask() & kCapabilityShaders420) != 0) {
        scope.DrawFilledRectangle(kCheckerLight, kNothing);
        DrawCheckerQuad(surface->GetDisplaySize(), rect, cell, cell, kCheckerLight, kCheckerDark);
        return;
    }
    for (const Fill& fill : CheckerCells(rect, cell))
        scope.DrawFilledRectangle(fill.colour, fill.rect);
}

}  // namespace LP
