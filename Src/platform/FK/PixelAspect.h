// Geometry of non-square pixels.
#pragma once

#include "ZL/Param.h"
#include "qrvmediatypes/PixelAspectRatio.h"

namespace FK {

// The rectangle as it looks with square pixels: the width is multiplied by
// the pixel aspect ratio and rounded to the nearest integer (halves up);
// left, top and bottom stay.
ZL::ParamRect<CRect> AdjustPixelAspectRectToSquarePixelRect(ZL::ParamRect<CRect> rect,
                                                            qrvmediatypes::PixelAspectRatio aspect);

}  // namespace FK
