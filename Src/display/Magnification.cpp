// The magnification test that chooses nearest filtering for zoomed pictures.
#include "display/Magnification.h"

#include <cmath>

#include "geometry/ViewportGeometry.h"

namespace LP {
namespace {

// Pixels beyond the frame's size that still count as shown 1:1.
constexpr int kMagnificationSlack = 2;

// How far, in texels, a texel centre may miss a pixel centre: linear
// filtering then mixes in a neighbour by at most this weight, far below
// one 8-bit step.
constexpr double kTexelTolerance = 1e-4;

bool IsWhole(double texels) {
    return std::fabs(texels - std::round(texels)) <= kTexelTolerance;
}

// One axis of MapsTexelToPixel: the edges start and end (texture
// coordinates) span exactly drawn texels and start on a texel edge.
bool AxisMapsTexelToPixel(int size, float start, float end, int drawn) {
    const double first = static_cast<double>(start) * size;
    const double span = std::fabs(static_cast<double>(end) - start) * size;
    return IsWhole(first) && std::fabs(span - drawn) <= kTexelTolerance;
}

}  // namespace

bool IsMagnified(ZL::ParamRect<float> sourceRect, ZL::ParamRect<CRect> frameBounds,
                 qrvmediatypes::PixelAspectRatio aspect, ZL::ParamRect<CRect> target) {
    if (IsFullRectangle(sourceRect)) return false;
    const double horizontal =
        aspect.ToDouble() * (static_cast<double>(sourceRect.right) - sourceRect.left);
    const double vertical = static_cast<double>(sourceRect.bottom) - sourceRect.top;
    const std::int64_t right = RoundToNearest(target.right / horizontal);
    const std::int64_t left = RoundToNearest(target.left / horizontal);
    const std::int64_t bottom = RoundToNearest(target.bottom / vertical);
    const std::int64_t top = RoundToNearest(target.top / vertical);
    return right - left > frameBounds.Width() + kMagnificationSlack ||
           bottom - top > frameBounds.Height() + kMagnificationSlack;
}

bool MapsTexelToPixel(int textureWidth, int textureHeight, ZL::ParamRect<float> texture,
                      int drawnWidth, int drawnHeight) {
    return AxisMapsTexelToPixel(textureWidth, texture.left, texture.right, drawnWidth) &&
           AxisMapsTexelToPixel(textureHeight, texture.top, texture.bottom, drawnHeight);
}

}  // namespace LP
