// The fill, text-area and background-fill rules of the surfaces.
#include "surface/SurfaceDecisions.h"

#include <algorithm>

#include "geometry/ViewportGeometry.h"

namespace LP {
namespace {

// Each edge is clamped on its own, so a rect wholly outside bounds collapses onto the nearest
// edge: columns 700 to 800 against a right bound of 640 become 640 to 640. std::clamp needs bounds
// with left <= right and top <= bottom.
ZL::ParamRect<CRect> ClampInto(ZL::ParamRect<CRect> rect, ZL::ParamRect<CRect> bounds) {
    return {std::clamp(rect.left, bounds.left, bounds.right),
            std::clamp(rect.top, bounds.top, bounds.bottom),
            std::clamp(rect.right, bounds.left, bounds.right),
            std::clamp(rect.bottom, bounds.top, bounds.bottom)};
}

}  // namespace

bool Contains(ZL::ParamRect<CRect> outer, ZL::ParamRect<CRect> inner) {
    return outer.left <= inner.left && outer.right >= inner.right && outer.top <= inner.top &&
           outer.bottom >= inner.bottom;
}

FillPlan PlanFill(ZL::ParamRect<CRect> display, ZL::ParamRect<CRect> rect) {
    FillPlan plan;
    // Tested before the size check, since an all-zero rect has no width and would otherwise fill
    // nothing instead of clearing.
    if (rect == ZL::ParamRect<CRect>() || Contains(rect, display)) {
        plan.kind = FillPlan::kClear;
        return plan;
    }
    if (rect.Width() < 1 || rect.Height() < 1) return plan;
    const ZL::ParamRect<CRect> inside = ClampInto(rect, display);
    const std::int32_t height = display.Height();
    plan.kind = FillPlan::kQuad;
    // The vertical edges swap roles in the flip: on a display 480 high, window rows 10 to 110 give
    // bottom 370 and top 470.
    plan.quad = {inside.left, height - inside.bottom, inside.right, height - inside.top};
    return plan;
}

ZL::ParamRect<CRect> DebugTextArea(ZL::ParamRect<CRect> display, ZL::ParamRect<CRect> rect) {
    // An empty rect can pass Contains, so emptiness needs its own test.
    if (!rect.IsEmpty() && Contains(display, rect)) return rect;
    return display;
}

NullFrameFills PlanNullFrameFills(ZL::ParamRect<CRect> display, ZL::ParamRect<float> destRect) {
    NullFrameFills fills;
    if (IsFullRectangle(destRect)) return fills;
    ZL::ParamRect<CRect> frame = display;
    ScaleToDestination(destRect, frame);
    // Past this check each frame edge lies within the display, so no band below can come out with
    // a negative side.
    if (!Contains(display, frame)) {
        fills.black = display;
        return fills;
    }
    // The upper and lower bands take the full width and the side bands only the frame's rows, so
    // none overlap.
    const ZL::ParamRect<CRect> bands[] = {
        {display.left, display.top, display.right, frame.top},
        {display.left, frame.bottom, display.right, display.bottom},
        {display.left, frame.top, frame.left, frame.bottom},
        {frame.right, frame.top, display.right, frame.bottom},
    };
    // A frame touching a display edge leaves a band without area there, which is dropped.
    for (const auto& band : bands)
        if (!band.IsEmpty()) fills.bands.push_back(band);
    fills.black = frame;
    return fills;
}

}  // namespace LP
