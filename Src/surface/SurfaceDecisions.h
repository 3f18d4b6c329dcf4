// What a surface's fills and text cover, decided from rectangles alone.
#pragma once

#include <cstdint>
#include <vector>

#include "ZL/Param.h"

namespace LP {

// A quad in GL units: x from the left, y from the bottom of the display.
struct GLQuad {
    std::int32_t left = 0;
    std::int32_t bottom = 0;
    std::int32_t right = 0;
    std::int32_t top = 0;
};

struct FillPlan {
    enum Kind { kNothing, kClear, kQuad };
    Kind kind = kNothing;
    // For kQuad.
    GLQuad quad;
};

// inner lies inside outer (edges may touch).
bool Contains(ZL::ParamRect<CRect> outer, ZL::ParamRect<CRect> inner);

// How DrawFilledRectangle fills rect on display: an all-zero rect, or one
// covering the display, clears it; a rect narrower or lower than one pixel
// fills nothing; any other is clamped into the display and drawn as a quad
// (window rows count down, GL rows up).
FillPlan PlanFill(ZL::ParamRect<CRect> display, ZL::ParamRect<CRect> rect);

// Where DrawDebugText lays text out: rect when it has an area and lies
// inside display, else the whole display.
ZL::ParamRect<CRect> DebugTextArea(ZL::ParamRect<CRect> display, ZL::ParamRect<CRect> rect);

// What a frame-less DrawVideoFrame fills: bands in the caller's colour
// around where the frame would go, then that place in black.
struct NullFrameFills {
    // Above, below, left and right, those that have an area, in that order.
    std::vector<ZL::ParamRect<CRect>> bands;
    // All zeros (the whole surface) for the full destination.
    ZL::ParamRect<CRect> black;
};

// For display (the surface's size) and the normalised destRect: the full
// destination blackens the whole surface; one scaled inside the display is
// framed by bands; one reaching outside blackens the display.
NullFrameFills PlanNullFrameFills(ZL::ParamRect<CRect> display, ZL::ParamRect<float> destRect);

}  // namespace LP
