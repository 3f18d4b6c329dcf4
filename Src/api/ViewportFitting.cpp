// The exported fitting functions, answered by the geometry rules.
#include "api/Lumenpane.h"
#include "geometry/ViewportGeometry.h"

namespace LP {

// Exposes the geometry rules to callers by plain forwarding: one function changes the caller's
// rectangle in place to suit a destination, the other returns the rectangle a frame takes inside a
// view.
void ScaleDisplaySizeForDestView(ZL::ParamRect<float> destRect, ZL::ParamRect<CRect>& rect) {
    ScaleToDestination(destRect, rect);
}

ZL::ParamRect<CRect> CalculateViewportRect(ZL::ParamRect<CRect> frameRect,
                                           qrvmediatypes::PixelAspectRatio aspect,
                                           ZL::ParamRect<CRect> viewRect,
                                           ZL::ParamRect<float> sourceRect) {
    return FitFrameInView(frameRect, aspect, viewRect, sourceRect);
}

}  // namespace LP
