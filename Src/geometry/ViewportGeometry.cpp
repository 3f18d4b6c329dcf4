// Viewport geometry: the aspect comparison, destination scaling and the
// letterbox / pillarbox fit.
#include "geometry/ViewportGeometry.h"

#include <algorithm>
#include <cmath>

#include "FK/PixelAspect.h"

namespace LP {

// Compares aspect ratios, clamps rectangles and fits a frame into a view. FitFrameInView and
// ScaleToDestination first saturate their input, so that later differences of edges stay within 32
// bits, then compute in double and round through RoundToNearest. Both return early for an exact
// full rectangle or its opposite: ScaleToDestination when the destination is full, FitFrameInView
// when the source is not.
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

std::optional<ZL::ParamRect<float>> SaturatedNormalisedRect(ZL::ParamRect<float> rect) {
    for (const float member : {rect.left, rect.top, rect.right, rect.bottom}) {
        // Tested before clamping, since SaturatedNormalised would turn a NaN into a plausible edge
        // at 0.
        if (std::isnan(member)) return std::nullopt;
    }
    return ZL::ParamRect<float>(SaturatedNormalised(rect.left), SaturatedNormalised(rect.top),
                                SaturatedNormalised(rect.right), SaturatedNormalised(rect.bottom));
}

float SaturatedNormalised(float value) {
    if (std::isnan(value)) return 0.0f;
    return std::clamp(value, -kLargestNormalisedCoordinate, kLargestNormalisedCoordinate);
}

ZL::ParamRect<CRect> SaturatedPixelRect(ZL::ParamRect<CRect> rect) {
    const auto saturated = [](std::int32_t member) {
        // With members within 2^29 either side, a width or height is at most 2^30, which fits 32
        // bits.
        return std::clamp(member, -kLargestPixelCoordinate, kLargestPixelCoordinate);
    };
    return ZL::ParamRect<CRect>(saturated(rect.left), saturated(rect.top), saturated(rect.right),
                                saturated(rect.bottom));
}

void ScaleToDestination(ZL::ParamRect<float> destRect, ZL::ParamRect<CRect>& rect) {
    // Here rect keeps its own origin; the path below drops it. For rect (100, 100, 500, 300), a
    // destRect of (0.25, 0, 0.75, 1) gives (100, 0, 300, 200).
    if (IsFullRectangle(destRect)) return;
    const std::optional<ZL::ParamRect<float>> dest = SaturatedNormalisedRect(destRect);
    if (!dest) {
        rect = ZL::ParamRect<CRect>();
        return;
    }
    const ZL::ParamRect<CRect> pixels = SaturatedPixelRect(rect);
    const double width = static_cast<double>(pixels.right) - pixels.left;
    const double height = static_cast<double>(pixels.bottom) - pixels.top;
    rect = ZL::ParamRect<CRect>(
        RoundToNearest(dest->left * width), RoundToNearest(dest->top * height),
        RoundToNearest(dest->right * width), RoundToNearest(dest->bottom * height));
}

namespace {

double WidthOverHeight(ZL::ParamRect<CRect> rect) {
    // Divided as doubles, so a zero height gives infinity or NaN instead of an integer division by
    // zero.
    return static_cast<double>(rect.Width()) / static_cast<double>(rect.Height());
}

}  // namespace

ZL::ParamRect<CRect> FitFrameInView(ZL::ParamRect<CRect> frameRect,
                                    qrvmediatypes::PixelAspectRatio aspect,
                                    ZL::ParamRect<CRect> viewRect,
                                    ZL::ParamRect<float> sourceRect) {
    ZL::ParamRect<CRect> result = SaturatedPixelRect(viewRect);
    if (!IsFullRectangle(sourceRect)) return result;
    frameRect = SaturatedPixelRect(frameRect);
    viewRect = result;

    // Only the ratio of the square-pixel rectangle is used, so its size and position don't matter.
    const double frameRatio =
        WidthOverHeight(FK::AdjustPixelAspectRectToSquarePixelRect(frameRect, aspect));
    const double viewRatio = WidthOverHeight(viewRect);
    // Ratios this close, such as 1.78 and 1.77, fill the whole view rather than leave thin bands.
    if (ApproximatelyEqual(frameRatio, viewRatio, kAspectRatioTolerance)) return result;

    const double ratio = frameRatio / viewRatio;
    if (ratio > 1.0) {
        const std::int32_t newHeight =
            RoundToNearest(static_cast<double>(viewRect.Height()) / ratio);
        // A 200 x 100 frame with square pixels in a 100 x 101 view has ratio 2.02: height 50,
        // offset 51 / 2 = 25, leaving 25 rows at the top and 26 at the bottom.
        const std::int32_t offset = (viewRect.Height() - newHeight) / 2;
        result.top += offset;
        result.bottom = result.top + newHeight;
    } else {
        // A square frame in a 300 x 200 view has ratio 2/3: width 200, offset 50, so it spans 50
        // to 250 from the view's left edge.
        const std::int32_t newWidth = RoundToNearest(static_cast<double>(viewRect.Width()) * ratio);
        const std::int32_t offset = (viewRect.Width() - newWidth) / 2;
        result.left += offset;
        result.right = result.left + newWidth;
    }
    return result;
}

}  // namespace LP
