// Checkerboard cells and the fills around and under a picture.
#include "api/TransparencyDecisions.h"

#include <algorithm>

#include "geometry/ViewportGeometry.h"

namespace LP {
namespace {

// Computes, without drawing, the coloured rectangles for a checkerboard and for the area around
// and beneath a picture. CheckerCellSize supplies a cell size that CheckerCells can step by, while
// PlanAlphaReveal asks ShowsBeneath whether anything can show through and returns ordered fills
// plus a grid flag. Nothing is kept between calls.
constexpr float kCellSizeAtUnitScale = 8.0f;

double AspectOf(ZL::ParamRect<CRect> rect) {
    return static_cast<double>(rect.Width()) / static_cast<double>(rect.Height());
}

bool IsBlack(SurfaceColour colour) {
    return colour.Red() == 0 && colour.Green() == 0 && colour.Blue() == 0;
}

// Alpha counts unless it is on a device frame without a grid; the other cases reveal only when the
// full source is shown and the picture's aspect differs from the destination's.
bool ShowsBeneath(const RevealInputs& in) {
    if ((!in.drawGrid && in.deviceFormat) || !in.hasAlpha) {
        return in.fullSourceRect &&
               !ApproximatelyEqual(AspectOf(in.destination), AspectOf(in.picture),
                                   kAspectRatioTolerance);
    }
    return true;
}

void AddIfPositive(std::vector<Fill>& fills, ZL::ParamRect<CRect> rect, SurfaceColour colour) {
    if (!rect.IsEmpty()) fills.push_back({rect, colour});
}

}  // namespace

int CheckerCellSize(float displayScaleFactor) {
    return std::max(1, static_cast<int>(displayScaleFactor * kCellSizeAtUnitScale));
}

ZL::ParamRect<float> DestinationOf(ZL::ParamRect<CRect> rect, ZL::ParamRect<CRect> display) {
    const float width = static_cast<float>(display.Width());
    const float height = static_cast<float>(display.Height());
    return {rect.left / width, rect.top / height, rect.right / width, rect.bottom / height};
}

// The cell must be at least 1, being both loop step and divisor; CheckerCellSize ensures that.
// With cells of 8 and a left edge of 12, row 0 starts dark (12 / 8 is 1) and the next cell, at 20,
// is light.
std::vector<Fill> CheckerCells(ZL::ParamRect<CRect> rect, int cell) {
    std::vector<Fill> cells;
    for (int y = rect.top; y < rect.bottom; y += cell) {
        for (int x = rect.left; x < rect.right; x += cell) {
            const bool dark = (x / cell + y / cell) % 2 != 0;
            cells.push_back(
                {{x, y, std::min(x + cell, rect.right), std::min(y + cell, rect.bottom)},
                 dark ? kCheckerDark : kCheckerLight});
        }
    }
    return cells;
}

RevealPlan PlanAlphaReveal(const RevealInputs& in) {
    const bool reveal = ShowsBeneath(in);
    const SurfaceColour colour = in.fullScreen ? kRevealBlack : in.colour;
    RevealPlan plan;
    if (IsBlack(colour) && !in.drawGrid && reveal && in.destination == in.surface) {
        plan.fills.push_back({{}, kRevealBlack});
        return plan;
    }
    const ZL::ParamRect<CRect>& s = in.surface;
    const ZL::ParamRect<CRect>& p = in.picture;
    if (p != s) {
        const ZL::ParamRect<CRect> above(s.left, s.top, s.right, p.top);
        const ZL::ParamRect<CRect> below(s.left, p.bottom, s.right, s.bottom);
        // The side bands span only the rows that the top and bottom bands leave, so the bands do
        // not overlap. A 1440 by 1080 picture centred on a 1920 by 1080 surface has neither, and
        // its 240-pixel side bands run the full height.
        const int top = above.IsEmpty() ? s.top : p.top;
        const int bottom = below.IsEmpty() ? s.bottom : p.bottom;
        AddIfPositive(plan.fills, above, colour);
        AddIfPositive(plan.fills, below, colour);
        AddIfPositive(plan.fills, {s.left, top, p.left, bottom}, colour);
        AddIfPositive(plan.fills, {p.right, top, s.right, bottom}, colour);
    }
    if (reveal) {
        if (in.drawGrid)
            plan.grid = true;
        else
            plan.fills.push_back({p, kRevealBlack});
    }
    return plan;
}

}  // namespace LP
