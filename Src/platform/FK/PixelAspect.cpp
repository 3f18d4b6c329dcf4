// Implements FK/PixelAspect.h.
#include "FK/PixelAspect.h"

#include <cmath>
#include <cstdint>

namespace FK {

ZL::ParamRect<CRect> AdjustPixelAspectRectToSquarePixelRect(
    ZL::ParamRect<CRect> rect, qrvmediatypes::PixelAspectRatio aspect) {
    const double width = static_cast<double>(rect.Width()) * aspect.ToDouble();
    rect.right = rect.left + static_cast<std::int32_t>(std::floor(width + 0.5));
    return rect;
}

}  // namespace FK
