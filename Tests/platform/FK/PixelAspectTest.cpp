// Adjusting a pixel-aspect rectangle to square pixels.
#include <gtest/gtest.h>

#include "FK/PixelAspect.h"

namespace {

using qrvmediatypes::PixelAspectRatio;
using Rect = ZL::ParamRect<CRect>;

// Runs a table of rectangles and aspect ratios through the adjustment and compares the whole
// resulting rectangle. The width is multiplied by numerator over denominator and rounded, while
// the height and the top left corner stay: 1440 at 4/3 gives 1920.
TEST(AdjustPixelAspectRectToSquarePixelRect, ScalesTheWidthAndRoundsHalvesUp) {
    struct Case {
        Rect rect;
        PixelAspectRatio aspect;
        Rect expected;
    };
    // The last row settles the rounding rule: 2.5 must give 3, where rounding halves to even would
    // give 2. The 1.5 above it gives 2 under either rule.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, qrvmediatypes::kPixelAspectRatio_Square, {0, 0, 1920, 1080}},
        {{0, 0, 720, 480}, {10, 11}, {0, 0, 655, 480}},  // 654.55
        {{0, 0, 720, 576}, {59, 54}, {0, 0, 787, 576}},  // 786.67
        {{0, 0, 1440, 1080}, {4, 3}, {0, 0, 1920, 1080}},
        {{10, 20, 730, 500}, {2, 1}, {10, 20, 1450, 500}},  // origin kept
        {{0, 0, 3, 2}, {1, 2}, {0, 0, 2, 2}},               // 1.5 rounds up
        {{0, 0, 5, 2}, {1, 2}, {0, 0, 3, 2}},               // 2.5 rounds up
    };
    for (const Case& c : cases) {
        const Rect result = FK::AdjustPixelAspectRectToSquarePixelRect(c.rect, c.aspect);
        EXPECT_EQ(result, c.expected)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom
            << " at " << c.aspect.Numerator() << "/" << c.aspect.Denominator() << " gave "
            << result.left << "," << result.top << "," << result.right << "," << result.bottom;
    }
}

}  // namespace
