// Pixel aspect ratios as doubles, square when undefined.
#include <gtest/gtest.h>

#include "qrvmediatypes/PixelAspectRatio.h"

namespace {

using namespace qrvmediatypes;

// Checks that a ratio converts to its first number divided by its second. The default ratio equals
// the square one, and a zero second number reads as 1.0 instead of being divided by.
TEST(PixelAspectRatio, ConvertsToDoubleAndReadsSquareWhenUndefined) {
    EXPECT_EQ(kPixelAspectRatio_Square.ToDouble(), 1.0);
    EXPECT_EQ(PixelAspectRatio(), kPixelAspectRatio_Square);
    EXPECT_DOUBLE_EQ(PixelAspectRatio(10, 11).ToDouble(), 10.0 / 11.0);
    EXPECT_DOUBLE_EQ(PixelAspectRatio(4, 3).ToDouble(), 4.0 / 3.0);
    EXPECT_EQ(PixelAspectRatio(3, 0).ToDouble(), 1.0);
    EXPECT_NE(PixelAspectRatio(10, 11), kPixelAspectRatio_Square);
}

}  // namespace
