// The magnification test that chooses nearest filtering for zoomed pictures.
#include "display/Magnification.h"

#include "api/ViewportGeometry.h"

namespace LP {
namespace {

// Pixels beyond the frame's size that still count as shown 1:1.
constexpr int kMagnificationSlack = 2;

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

}  // namespace LP
