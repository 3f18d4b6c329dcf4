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
namespace {

// A rectangle less than a pixel wide: filling it draws nothing but first
// draws the frames queued in the session.
constexpr ZL::ParamRect<CRect> kNothing(0, 0, 0, 1);

// The kernel's grid frame drawn over what was drawn before, exactly on rect
// at one texel per pixel. Device frames queued after it are composed over
// it on the device, host frames blended over it. At draft quality, sampled
// nearest, a grid drawn on its own lands straight on rect rather than being
// composed into the whole surface.
void DrawDeviceGrid(DrawingSession& scope, const boost::shared_ptr<DK::Device>& device,
                    ZL::ParamRect<CRect> rect, int cell, qrvmediatypes::RenderQuality quality) {
    ZL::InterfaceRef<FK::IVideoFrame> grid;
    if (MakeCheckerboardFrame(device, rect, cell, quality, grid) < 0) return;
    scope.DrawFilledRectangle(kCheckerLight, kNothing);
    scope.DrawVideoFrame(grid, kFullRectangle, kFieldDisplay_FirstField,
                         qrvmediatypes::kRenderQuality_Draft,
                         DestinationOf(rect, scope.GetSurface()->GetDisplaySize()),
                         ZL::ParamColor<unsigned long>(0), nullptr);
}

}  // namespace

void DrawCheckeredTransparencyGrid(DrawingSession& scope, ZL::ParamRect<CRect> rect,
                                   qrvmediatypes::RenderQuality quality) {
    const ZL::InterfaceRef<ISurface> surface = scope.GetSurface();
    if (!surface) throw ZL::NullInterfaceException();
    rect = SaturatedPixelRect(rect);
    const int cell = CheckerCellSize(surface->GetDisplayScaleFactor());
    if (const boost::shared_ptr<DK::Device> device = surface->GetDevice()) {
        DrawDeviceGrid(scope, device, rect, cell, quality);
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
