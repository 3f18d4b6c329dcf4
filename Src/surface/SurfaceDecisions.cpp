// The fill and text-area rules of the OpenGL surface.
#include "surface/SurfaceDecisions.h"

#include <algorithm>

namespace LP {
namespace {

bool Covers(ZL::ParamRect<CRect> outer, ZL::ParamRect<CRect> inner) {
    return outer.left <= inner.left && outer.right >= inner.right && outer.top <= inner.top &&
           outer.bottom >= inner.bottom;
}

ZL::ParamRect<CRect> ClampInto(ZL::ParamRect<CRect> rect, ZL::ParamRect<CRect> bounds) {
    return {std::clamp(rect.left, bounds.left, bounds.right),
            std::clamp(rect.top, bounds.top, bounds.bottom),
            std::clamp(rect.right, bounds.left, bounds.right),
            std::clamp(rect.bottom, bounds.top, bounds.bottom)};
}

}  // namespace

FillPlan PlanFill(ZL::ParamRect<CRect> display, ZL::ParamRect<CRect> rect) {
    FillPlan plan;
    if (rect == ZL::ParamRect<CRect>() || Covers(rect, display)) {
        plan.kind = FillPlan::kClear;
        return plan;
    }
    if (rect.Width() < 1 || rect.Height() < 1) return plan;
    const ZL::ParamRect<CRect> inside = ClampInto(rect, display);
    const std::int32_t height = display.Height();
    plan.kind = FillPlan::kQuad;
    plan.quad = {inside.left, height - inside.bottom, inside.right, height - inside.top};
    return plan;
}

ZL::ParamRect<CRect> DebugTextArea(ZL::ParamRect<CRect> display, ZL::ParamRect<CRect> rect) {
    if (!rect.IsEmpty() && Covers(display, rect)) return rect;
    return display;
}

}  // namespace LP
