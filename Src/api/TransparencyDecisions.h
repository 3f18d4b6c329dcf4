// What the transparency grid and the alpha reveal paint, decided without
// GL: the checkerboard's cell size and cells, and the fills around and
// under a picture.
#pragma once

#include <vector>

#include "ZL/Param.h"

namespace LP {

using SurfaceColour = ZL::ParamColor<unsigned long>;

constexpr SurfaceColour kCheckerLight = SurfaceColour::FromBytes(255, 255, 255, 0);
constexpr SurfaceColour kCheckerDark = SurfaceColour::FromBytes(204, 204, 204, 0);
constexpr SurfaceColour kRevealBlack = SurfaceColour::FromBytes(0, 0, 0, 0);

// Cells of 8 pixels at a display scale factor of 1, truncated: 12 at 1.5,
// 16 at 2. Never below 1, so that tiny factors still paint.
int CheckerCellSize(float displayScaleFactor);

struct Fill {
    ZL::ParamRect<CRect> rect;
    SurfaceColour colour;
    friend bool operator==(const Fill& a, const Fill& b) {
        return a.rect == b.rect && a.colour.Value() == b.colour.Value();
    }
};

// The checkerboard of rect as filled rectangles, row by row from the top
// left, clipped to rect; a cell is dark when its column plus its row,
// counted in whole cells from the surface's origin, is odd.
std::vector<Fill> CheckerCells(ZL::ParamRect<CRect> rect, int cell);

// The destination, normalised to display, that puts a frame of rect's size
// exactly on rect: each edge over display's width or height, so that the
// display's rounding of it gives rect back.
ZL::ParamRect<float> DestinationOf(ZL::ParamRect<CRect> rect, ZL::ParamRect<CRect> display);

// What is known about the surface and the frame about to be drawn.
struct RevealInputs {
    // The surface's display rectangle, the part the destination covers
    // and the picture inside that part.
    ZL::ParamRect<CRect> surface;
    ZL::ParamRect<CRect> destination;
    ZL::ParamRect<CRect> picture;
    bool fullSourceRect = true;
    // The frame's format blends (alpha code other than 0 and 3) and the
    // caller did not ask to ignore it.
    bool hasAlpha = false;
    bool deviceFormat = false;
    bool drawGrid = false;
    bool fullScreen = false;
    SurfaceColour colour;
};

struct RevealPlan {
    // In order; an all-zero rectangle fills the whole surface.
    std::vector<Fill> fills;
    // Paint the checkerboard over the picture rectangle after the fills.
    bool grid = false;
};

// The bands around the picture in the caller's colour (black on full-screen
// surfaces), then under the picture black or the checkerboard when it can
// show what lies beneath: a letterboxed opaque picture reveals its bands'
// black; a picture with alpha (or a device frame when a grid is asked for)
// reveals the grid. One whole-surface black fill replaces it all when that
// paints the same.
RevealPlan PlanAlphaReveal(const RevealInputs& inputs);

}  // namespace LP
