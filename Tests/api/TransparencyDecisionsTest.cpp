// The checkerboard's cells and the fills of the alpha reveal.
#include "api/TransparencyDecisions.h"

#include <gtest/gtest.h>

#include "geometry/ViewportGeometry.h"

namespace {

using LP::Fill;
using LP::kCheckerDark;
using LP::kCheckerLight;
using LP::kRevealBlack;
using Rect = ZL::ParamRect<CRect>;

// The cell size is 8 times the scale, cut down to a whole number: 1.26 gives 10.08 and so 10. The
// last case shows the lower limit: 0.1 gives 0.8, which would truncate to 0, yet the answer is 1,
// so a cell keeps at least one pixel.
TEST(TransparencyDecisionsTest, CellsAreEightPixelsTimesTheScaleFactorTruncated) {
    const struct {
        float scale;
        int cell;
    } cases[] = {{1.0f, 8}, {1.5f, 12}, {2.0f, 16}, {1.26f, 10}, {0.1f, 1}};
    for (const auto& c : cases) EXPECT_EQ(LP::CheckerCellSize(c.scale), c.cell) << c.scale;
}

TEST(TransparencyDecisionsTest, RectangleCellsAlternateFromTheSurfaceOriginAndAreClipped) {
    // The first cell starts at the rectangle's left edge, 4, and so ends at 12 rather than at 8.
    // Moving the rectangle moves the pattern with it.
    EXPECT_EQ(LP::CheckerCells({4, 0, 20, 8}, 8),
              (std::vector<Fill>{{{4, 0, 12, 8}, kCheckerLight}, {{12, 0, 20, 8}, kCheckerDark}}));
    // Neither side is a multiple of 8: 20 by 10 takes three columns and two rows, the last column
    // 4 wide and the last row 2 high. The cells come row by row, so index 3 opens the second row.
    const auto cells = LP::CheckerCells({0, 0, 20, 10}, 8);
    // An assertion, since the indices up to 5 below must exist.
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[0], (Fill{{0, 0, 8, 8}, kCheckerLight})) << "the first cell is light";
    EXPECT_EQ(cells[2], (Fill{{16, 0, 20, 8}, kCheckerLight}));
    EXPECT_EQ(cells[3], (Fill{{0, 8, 8, 10}, kCheckerDark})) << "the next row starts dark";
    // A cell is dark when its column and row numbers add up to an odd number, here 2 + 1.
    EXPECT_EQ(cells[5], (Fill{{16, 8, 20, 10}, kCheckerDark}));
}

TEST(TransparencyDecisionsTest, ADestinationOfARectangleRoundsBackToItInBothOrigins) {
    for (const Rect display : {Rect(0, 0, 48, 32), Rect(0, 0, 853, 480), Rect(0, 0, 1920, 1080),
                               Rect(0, 0, 4096, 2160)}) {
        const int w = display.Width(), h = display.Height();
        for (int x = 0; x <= w; ++x) {
            // The corner walks down the diagonal while the opposite corner walks up it, so each
            // edge visits every column or row of the display. Past the middle, left exceeds right,
            // and such a rectangle must come back unchanged too.
            const int y = x * h / w;
            const Rect rect(x, y, w - x, h - y);
            SCOPED_TRACE(testing::Message() << w << "x" << h << " at " << x << ", " << y);
            const ZL::ParamRect<float> dest = LP::DestinationOf(rect, display);
            // ScaleToDestination changes its argument in place, so it starts from a copy of the
            // whole display.
            Rect scaled = display;
            LP::ScaleToDestination(dest, scaled);
            ASSERT_EQ(scaled, rect);
            // Rows counted from the bottom, as GL counts them.
            ASSERT_EQ(LP::RoundToNearest((1.0f - dest.bottom) * h), h - rect.bottom);
            // The destination holds fractions of the display: a top of 8 in 32 rows is 0.25, and
            // (1 - 0.25) * 32 gives 24, which is 32 - 8. Many fractions, such as 1/853, have no
            // exact float, so the product needs rounding to nearest where truncation could lose a
            // pixel.
            ASSERT_EQ(LP::RoundToNearest((1.0f - dest.top) * h), h - rect.top);
        }
    }
}

TEST(TransparencyDecisionsTest, RevealPaintsBandsAndWhatThePictureCanShow) {
    const Rect surface(0, 0, 100, 60);
    const Rect letterboxed(0, 10, 100, 50);
    const LP::SurfaceColour blue = LP::SurfaceColour::FromBytes(0, 0, 200, 0);
    const std::vector<Fill> blueBands = {{{0, 0, 100, 10}, blue}, {{0, 50, 100, 60}, blue}};
    struct Case {
        const char* name;
        LP::RevealInputs inputs;
        std::vector<Fill> fills;
        bool grid;
    };
    const auto inputs = [&](Rect picture, bool alpha, bool device, bool grid, bool fullScreen,
                            LP::SurfaceColour colour) {
        LP::RevealInputs in;
        in.surface = in.destination = surface;
        in.picture = picture;
        in.hasAlpha = alpha;
        in.deviceFormat = device;
        in.drawGrid = grid;
        in.fullScreen = fullScreen;
        in.colour = colour;
        return in;
    };
    // The expected fills are compared in order: the band above, the band below, then the picture's
    // own rectangle.
    std::vector<Fill> bandsThenBlack = blueBands;
    bandsThenBlack.push_back({letterboxed, kRevealBlack});
    const std::vector<Fill> blackBands = {{{0, 0, 100, 10}, kRevealBlack},
                                          {{0, 50, 100, 60}, kRevealBlack}};
    // In the third case an empty rectangle stands for the whole surface: bands and picture area
    // share one colour, so a single fill replaces three. With a grid the bands stay separate even
    // when black, as the full-screen case shows.
    const Case cases[] = {
        {"an opaque picture filling the surface paints nothing",
         inputs(surface, false, false, false, false, blue),
         {},
         false},
        {"a letterboxed opaque picture: bands, then black under it",
         inputs(letterboxed, false, false, false, false, blue), bandsThenBlack, false},
        {"black around a letterboxed picture is one whole-surface fill",
         inputs(letterboxed, false, false, false, false, kRevealBlack),
         {{{}, kRevealBlack}},
         false},
        {"a picture with alpha gets the grid", inputs(letterboxed, true, false, true, false, blue),
         blueBands, true},
        {"full-screen bands are black", inputs(letterboxed, true, false, true, true, blue),
         blackBands, true},
        {"a device frame counts as opaque without a grid",
         inputs(surface, true, true, false, false, blue),
         {},
         false},
        {"with a grid a device frame's alpha counts",
         inputs(surface, true, true, true, false, blue),
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LP::RevealPlan plan = LP::PlanAlphaReveal(c.inputs);
        EXPECT_EQ(plan.fills, c.fills);
        EXPECT_EQ(plan.grid, c.grid);
    }
}

TEST(TransparencyDecisionsTest, SideBandsSpanOnlyThePicturesRowsWhenBandsAboveAndBelowExist) {
    LP::RevealInputs in;
    in.surface = in.destination = {0, 0, 100, 100};
    in.picture = {10, 20, 90, 80};
    in.colour = LP::SurfaceColour::FromBytes(9, 9, 9, 0);
    in.fullSourceRect = false;
    const auto plan = LP::PlanAlphaReveal(in);
    // The bands above and below take the full width and with it the corners; the side bands keep
    // to rows 20 to 80, so no pixel is painted twice. The picture's own area gets no fill here.
    EXPECT_EQ(plan.fills, (std::vector<Fill>{{{0, 0, 100, 20}, in.colour},
                                             {{0, 80, 100, 100}, in.colour},
                                             {{0, 20, 10, 80}, in.colour},
                                             {{90, 20, 100, 80}, in.colour}}));
}

}  // namespace
