// Fill and text-area decisions of the OpenGL surface.
#include <gtest/gtest.h>

#include "surface/SurfaceDecisions.h"

namespace {

using Rect = ZL::ParamRect<CRect>;
using LP::FillPlan;

// Rectangles count rows down from the top, while the planned quads count them up from the bottom.
const Rect kDisplay(0, 0, 400, 300);

TEST(SurfaceDecisionsTest, FillsClearQuadOrNothing) {
    struct Case {
        const char* name;
        Rect rect;
        FillPlan::Kind kind;
        LP::GLQuad quad;
    };
    // Rows flip as 300 minus the row, so 20 to 60 becomes bottom 240 and top 280. Clamping turns
    // -10, 250, 50, 900 into 0, 250, 50, 300 before the flip. Emptiness is judged before clamping,
    // so a rectangle wholly outside still gives a quad, of zero width at 400.
    const Case cases[] = {
        {"an all-zero rectangle clears", Rect(), FillPlan::kClear, {}},
        {"a covering rectangle clears", Rect(-5, -5, 400, 301), FillPlan::kClear, {}},
        {"an inside rectangle flips rows",
         Rect(10, 20, 30, 60),
         FillPlan::kQuad,
         {10, 240, 30, 280}},
        {"a partly outside rectangle is clamped",
         Rect(-10, 250, 50, 900),
         FillPlan::kQuad,
         {0, 0, 50, 50}},
        {"zero width fills nothing", Rect(10, 10, 10, 50), FillPlan::kNothing, {}},
        {"negative height fills nothing", Rect(10, 50, 20, 10), FillPlan::kNothing, {}},
        {"wholly outside clamps to no area",
         Rect(500, 10, 600, 20),
         FillPlan::kQuad,
         {400, 280, 400, 290}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FillPlan plan = LP::PlanFill(kDisplay, c.rect);
        EXPECT_EQ(plan.kind, c.kind);
        // The quad has a meaning only for kQuad, so the other kinds stop here.
        if (c.kind != FillPlan::kQuad) continue;
        EXPECT_EQ(plan.quad.left, c.quad.left);
        EXPECT_EQ(plan.quad.bottom, c.quad.bottom);
        EXPECT_EQ(plan.quad.right, c.quad.right);
        EXPECT_EQ(plan.quad.top, c.quad.top);
    }
}

TEST(SurfaceDecisionsTest, TextGoesInTheRectangleOnlyWhenItLiesInside) {
    struct Case {
        const char* name;
        Rect rect;
        Rect area;
    };
    // The rectangle must have an area and lie wholly inside, edges included. A right edge of 401
    // is one pixel too far, so the whole display is used rather than a clipped rectangle.
    const Case cases[] = {
        {"inside", Rect(10, 10, 200, 100), Rect(10, 10, 200, 100)},
        {"the display itself", kDisplay, kDisplay},
        {"reaching outside", Rect(10, 10, 401, 100), kDisplay},
        {"empty", Rect(), kDisplay},
        {"no height", Rect(10, 10, 200, 10), kDisplay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LP::DebugTextArea(kDisplay, c.rect), c.area);
    }
}

}  // namespace
