// The transparency checkerboard: a device kernel into a device frame on
// surfaces with a device, a fragment program when GLSL works, filled
// rectangles otherwise.
#include "ZL/Exception.h"
#include "api/Lumenpane.h"
#include "api/TransparencyDecisions.h"
#include "display/DeviceCheckerboard.h"
#include "geometry/ViewportGeometry.h"
#include "probe/CapabilityMask.h"
#include "programs/CapabilityBits.h"
#include "surface/ISurfacePrivate.h"

namespace LP {

void DrawCheckeredTransparencyGrid(DrawingSession& scope, ZL::ParamRect<CRect> rect,
                                   qrvmediatypes::RenderQuality quality) {
    const ZL::InterfaceRef<ISurface> surface = scope.GetSurface();
    if (!surface) throw ZL::NullInterfaceException();
    rect = SaturatedPixelRect(rect);
    const int cell = CheckerCellSize(surface->GetDisplayScaleFactor());
    if (const boost::shared_ptr<DK::Device> device = surface->GetDevice()) {
        ZL::InterfaceRef<FK::IVideoFrame> grid;
        if (MakeCheckerboardFrame(device, rect, cell, quality, grid) >= 0)
            scope.DrawVideoFrame(grid, kFullRectangle, kFieldDisplay_FirstField, quality,
                                 kFullRectangle, ZL::ParamColor<unsigned long>(0), nullptr);
        return;
    }
    if ((GetCapabilityMask() & kCapabilityShaders420) != 0 &&
        ZL::InterfaceRef<ISurfacePrivate>(surface).Required().DrawCheckerboard(
            rect, cell, kCheckerLight, kCheckerDark))
        return;
    for (const Fill& fill : CheckerCells(rect, cell))
        scope.DrawFilledRectangle(fill.colour, fill.rect);
}

}  // namespace LP
