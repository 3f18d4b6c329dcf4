// Viewport geometry: aspect comparison, the full rectangle, display scaling and viewport fitting.
#include "geometry/ViewportGeometry.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <ostream>

namespace ZL {

// Shows a failing rectangle as its four edges rather than raw bytes.
static void PrintTo(const ParamRect<CRect>& r, std::ostream* out) {
    *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

}  // namespace ZL

namespace {

using IntRect = ZL::ParamRect<CRect>;
using UnitRect = ZL::ParamRect<float>;
using qrvmediatypes::PixelAspectRatio;

TEST(ApproximatelyEqual, ComparesRelativeToTheLargerMagnitude) {
    struct Case {
        double a;
        double b;
        double tolerance;
        bool expected;
    };
    // The limit is the tolerance times the larger magnitude: 100 and 99.1 differ by 0.9, under the
    // limit of 1. Two equal zeros at tolerance 0 must pass although 0 < 0 is false, so identical
    // values are accepted apart from the strict comparison. 1920 and 1910 over 1080 are about 0.5
    // % apart, 1920 and 1900 about 1.04 %.
    const Case cases[] = {
        {1.0, 1.0, 0.01, true},
        {100.0, 99.1, 0.01, true},
        {99.1, 100.0, 0.01, true},
        // The difference must stay strictly below the tolerance.
        {100.0, 99.0, 0.01, false},
        // Two negatives compare by magnitude: without the negation the
        // larger value times the tolerance would be negative.
        {-100.0, -99.5, 0.01, true},
        {-100.0, -98.0, 0.01, false},
        {-1.0, 1.0, 0.01, false},
        {0.0, 0.0, 0.0, true},
        {1.0, 1.0 + 1e-12, 0.0, false},
        {1920.0 / 1080.0, 1910.0 / 1080.0, 0.01, true},
        {1920.0 / 1080.0, 1900.0 / 1080.0, 0.01, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b << " at " << c.tolerance);
        EXPECT_EQ(LP::ApproximatelyEqual(c.a, c.b, c.tolerance), c.expected);
    }
}

// No tolerance applies here, unlike in the aspect comparison: the second rectangle is a single
// float step short of 1 and already fails. A default-constructed rectangle doesn't count as full
// either.
TEST(IsFullRectangle, OnlyTheExactUnitRectangle) {
    EXPECT_TRUE(LP::IsFullRectangle(UnitRect(0.0f, 0.0f, 1.0f, 1.0f)));
    EXPECT_FALSE(LP::IsFullRectangle(UnitRect(0.0f, 0.0f, 1.0f, std::nextafter(1.0f, 0.0f))));
    EXPECT_FALSE(LP::IsFullRectangle(UnitRect(0.0f, 0.0f, 0.5f, 1.0f)));
    EXPECT_FALSE(LP::IsFullRectangle(UnitRect()));
}

struct ScaleCase {
    const char* name;
    UnitRect destRect;
    IntRect rect;
    IntRect expected;
};

// Edges are the destination times the rectangle's width and height. For (10, 20, 410, 320) the
// width is 400, so a left edge of 0.25 gives 100, not 110. The full destination is the exception:
// it returns the rectangle untouched, where the formula would give (0, 0, 400, 300). In the last
// row 1.5 becomes 2 and 2.5 becomes 3.
TEST(ScaleToDestination, MapsTheDestinationRelativeToTheRectanglesOrigin) {
    const ScaleCase cases[] = {
        {"a centred half", {0.25f, 0.25f, 0.75f, 0.75f}, {0, 0, 400, 300}, {100, 75, 300, 225}},
        {"the origin is not added",
         {0.25f, 0.25f, 0.75f, 0.75f},
         {10, 20, 410, 320},
         {100, 75, 300, 225}},
        {"the full rectangle leaves even an offset rectangle",
         {0.0f, 0.0f, 1.0f, 1.0f},
         {10, 20, 410, 320},
         {10, 20, 410, 320}},
        {"the right half of a 1920 surface",
         {0.5f, 0.0f, 1.0f, 1.0f},
         {0, 0, 1920, 1080},
         {960, 0, 1920, 1080}},
        {"halves go up", {0.5f, 0.5f, 1.0f, 1.0f}, {0, 0, 3, 5}, {2, 3, 3, 5}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // ScaleToDestination changes its argument in place, so it works on a copy of the const
        // row.
        IntRect rect = c.rect;
        LP::ScaleToDestination(c.destRect, rect);
        EXPECT_EQ(rect, c.expected);
    }
}

// The frame's shape is its pixel size times the pixel aspect; source is the part of the frame
// shown, in units where 1 is the whole width or height.
struct FitCase {
    const char* name;
    IntRect frame;
    PixelAspectRatio aspect;
    IntRect view;
    UnitRect source;
    IntRect expected;
};

constexpr UnitRect kFull{0.0f, 0.0f, 1.0f, 1.0f};
constexpr PixelAspectRatio kSquare{1, 1};

TEST(FitFrameInView, LetterboxesAndPillarboxesAroundTheCentre) {
    // In the first row the height is 1000 * 9 / 16 = 562.5, rounded to 563. That leaves 437 lines
    // for the bands: 218 above and 219 below, so the picture runs from 218 to 781. The 1900 wide
    // view gets 1068.75, rounded to 1069, and bands of 5 and 6. An offset view only shifts the
    // result: 50 + 218 = 268. Empty frames or views collapse to zero width at the centre, x = 500.
    const FitCase cases[] = {
        {"a wide frame in a square view: letterbox, the odd pixel to the bottom band",
         {0, 0, 1920, 1080},
         kSquare,
         {0, 0, 1000, 1000},
         kFull,
         {0, 218, 1000, 781}},
        {"a 4:3 frame in a 16:9 view: pillarbox",
         {0, 0, 1440, 1080},
         kSquare,
         {0, 0, 1920, 1080},
         kFull,
         {240, 0, 1680, 1080}},
        {"ratios within 1 % leave the view",
         {0, 0, 1920, 1080},
         kSquare,
         {0, 0, 1910, 1080},
         kFull,
         {0, 0, 1910, 1080}},
        {"ratios just over 1 % apart are fitted",
         {0, 0, 1920, 1080},
         kSquare,
         {0, 0, 1900, 1080},
         kFull,
         {0, 5, 1900, 1074}},
        {"a zoomed source fills the view unchanged",
         {0, 0, 1440, 1080},
         kSquare,
         {0, 0, 1920, 1080},
         {0.0f, 0.0f, 0.5f, 1.0f},
         {0, 0, 1920, 1080}},
        {"wide pixels make a 4:3 storage frame 16:9",
         {0, 0, 1440, 1080},
         {4, 3},
         {0, 0, 1920, 1080},
         kFull,
         {0, 0, 1920, 1080}},
        {"the bands are placed within a view that does not start at the origin",
         {0, 0, 1920, 1080},
         kSquare,
         {100, 50, 1100, 1050},
         kFull,
         {100, 268, 1100, 831}},
        {"a view without height gives an empty picture",
         {0, 0, 1920, 1080},
         kSquare,
         {0, 0, 1000, 0},
         kFull,
         {500, 0, 500, 0}},
        {"a frame without pixels covers nothing",
         {0, 0, 0, 0},
         kSquare,
         {0, 0, 1000, 600},
         kFull,
         {500, 0, 500, 600}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LP::FitFrameInView(c.frame, c.aspect, c.view, c.source), c.expected);
    }
}

// Numbers no host should send reach integer code saturated, or not at all.
TEST(HostileNumbers, SaturateBeforeAnyIntegerConversionOrAreRefused) {
    // Converting a float outside the integer's range is undefined behaviour in C++, so the limits
    // have to be applied while the value is still floating point.
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    constexpr std::int32_t kPixels = LP::kLargestPixelCoordinate;
    constexpr float kUnits = LP::kLargestNormalisedCoordinate;

    EXPECT_EQ(LP::RoundToNearest(1e30), kPixels);
    EXPECT_EQ(LP::RoundToNearest(-FLT_MAX), -kPixels);
    EXPECT_EQ(LP::RoundToNearest(-kInf), -kPixels);
    // NaN compares false with everything, so limits alone need not catch it; it has to be given a
    // value, here 0.
    EXPECT_EQ(LP::RoundToNearest(nan), 0);
    EXPECT_EQ(LP::RoundToNearest(2.5f), 3) << "the rounding rule itself is kept";

    // One NaN edge refuses the whole rectangle, whereas the infinite edges in the next check are
    // merely limited.
    EXPECT_FALSE(LP::SaturatedNormalisedRect(UnitRect(0, nan, 1, 1)));
    EXPECT_EQ(LP::SaturatedNormalisedRect(UnitRect(-kInf, -1e30f, FLT_MAX, 0.5f)),
              UnitRect(-kUnits, -kUnits, kUnits, 0.5f));
    // Edges are limited one by one and never sorted, so left may stay greater than right.
    EXPECT_EQ(LP::SaturatedNormalisedRect(UnitRect(1, 1, 0, 0)), UnitRect(1, 1, 0, 0))
        << "a reversed rectangle is kept as it is";
    // Only the edges out of range move; -5 and 5 pass through unchanged.
    EXPECT_EQ(LP::SaturatedPixelRect(IntRect(INT_MIN, -5, INT_MAX, 5)),
              IntRect(-kPixels, -5, kPixels, 5));

    // The destination is limited before it is multiplied: 100000000 is 1000000 times the width of
    // 100, and 50000000 is the same factor times the height of 50. A NaN destination empties the
    // rectangle. In the last row the edges are first limited to -kPixels and kPixels, so half of
    // the width 2 * kPixels is kPixels; INT_MAX - INT_MIN would overflow a 32-bit integer.
    const struct {
        const char* name;
        UnitRect dest;
        IntRect rect;
        IntRect expected;
    } cases[] = {
        {"huge destination",
         {-1e30f, 0, 1e30f, 1},
         {0, 0, 100, 50},
         {-100000000, 0, 100000000, 50}},
        {"infinite destination",
         {0, -kInf, 1, kInf},
         {0, 0, 100, 50},
         {0, -50000000, 100, 50000000}},
        {"NaN destination", {nan, 0, 1, 1}, {0, 0, 100, 50}, {0, 0, 0, 0}},
        {"extreme rectangle",
         {0, 0, 0.5f, 0.5f},
         {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
         {0, 0, kPixels, kPixels}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IntRect rect = c.rect;
        LP::ScaleToDestination(c.dest, rect);
        EXPECT_EQ(rect, c.expected);
    }
    // A letterbox in the largest view: centred, inside the bounds.
    const IntRect fitted =
        LP::FitFrameInView(IntRect(0, 0, 16, 9), qrvmediatypes::kPixelAspectRatio_Square,
                           IntRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), UnitRect(0, 0, 1, 1));
    // The limited view is a square of side 2 * kPixels, so a 16:9 picture takes its full width and
    // 9/16 of its height. Top is then near -0.56 * kPixels, which the last check confirms to lie
    // inside the view.
    EXPECT_EQ(fitted.left, -kPixels);
    EXPECT_EQ(fitted.right, kPixels);
    // Holds only if the view's centre is still 0 after limiting and both bands are equally high.
    EXPECT_EQ(fitted.top, -fitted.bottom);
    EXPECT_GT(fitted.top, -kPixels);
}

}  // namespace
