// Implements FK/PixelAspect.h.
#include "FK/PixelAspect.h"

#include "qrvcore/utility/Rounding.h"

namespace FK {

// Moves only the right edge of its own copy: left 10 and width 100 at aspect 1.5 give right 160.
ZL::ParamRect<CRect> AdjustPixelAspectRectToSquarePixelRect(
    ZL::ParamRect<CRect> rect, qrvmediatypes::PixelAspectRatio aspect) {
    const double width = static_cast<double>(rect.Width()) * aspect.ToDouble();
    rect.right = rect.left + qrvcore::utility::RoundToNearest(width);
    return rect;
}

}  // namespace FK
