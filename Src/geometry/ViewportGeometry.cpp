// Viewport geometry: the aspect comparison, destination scaling and the
// letterbox / pillarbox fit.
#include "geometry/ViewportGeometry.h"

#include <algorithm>

#include "FK/PixelAspect.h"

namespace LP {

bool ApproximatelyEqual(double a, double b, double tolerance) {
    if (a == b) return true;
    double hi = std::max(a, b);
    double lo = std::min(a, b);
    if (hi < 0.0) {
        const double negatedLo = -lo;
        lo = -hi;
        hi = negatedLo;
    }
    if (tolerance == 0.0) return hi - lo == 0.0;
    return hi * tolerance > hi - lo;
}

bool IsFullRectangle(ZL::ParamRect<float> rect) {
    return rect == kFullRectangle;
}

void ScaleToDestination(ZL::ParamRect<float> destRect, ZL::ParamRect<CRect>& rect) {
    if (IsFullRectangle(destRect)) return;
    const float width = static_cast<float>(rect.right - rect.left);
    const float height = static_cast<float>(rect.bottom - rect.top);
    rect = ZL::ParamRect<CRect>(
        RoundToNearest(destRect.left * width), RoundToNearest(destRect.top * height),
        RoundToNearest(destRect.right * width), RoundToNearest(destRect.bottom * height));
}

namespace {

double WidthOverHeight(ZL::ParamRect<CRect> rect) {
    return static_cast<double>(rect.Width()) / static_cast<double>(rect.Height());
}

}  // namespace

ZL::ParamRect<CRect> FitFrameInView(ZL::ParamRect<CRect> frameRect,
                                    qrvmediatypes::PixelAspectRatio aspect,
                                    ZL::ParamRect<CRect> viewRect,
                                    ZL::ParamRect<float> sourceRect) {
    ZL::ParamRect<CRect> result = viewRect;
    if (!IsFullRectangle(sourceRect)) return result;

    const double frameRatio =
        WidthOverHeight(FK::AdjustPixelAspectRectToSquarePixelRect(frameRect, aspect));
    const double viewRatio = WidthOverHeight(viewRect);
    if (ApproximatelyEqual(frameRatio, viewRatio, kAspectRatioTolerance)) return result;

    const double ratio = frameRatio / viewRatio;
    if (ratio > 1.0) {
        const std::int32_t newHeight =
            RoundToNearest(static_cast<double>(viewRect.Height()) / ratio);
        const std::int32_t offset = (viewRect.Height() - newHeight) / 2;
        result.top += offset;
        result.bottom = result.top + newHeight;
    } else {
        const std::int32_t newWidth = RoundToNearest(static_cast<double>(viewRect.Width()) * ratio);
        const std::int32_t offset = (viewRect.Width() - newWidth) / 2;
        result.left += offset;
        result.right = result.left + newWidth;
    }
    return result;
}

}  // namespace LP
