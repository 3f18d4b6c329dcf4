// The parameter types' memory layout and comparisons.
#include <cstring>

#include <gtest/gtest.h>

#include "ZL/Param.h"

// Checks that a colour keeps the low 32 bits of its input and stores red in the lowest byte, and
// that rectangles and points compare by every coordinate. The byte checks expect a little-endian
// machine.
TEST(ParamColor, BytesInMemoryAreRedGreenBlueFourth) {
    const ZL::ParamColor<unsigned long> colour(0x1122334455667788ul);  // bits above 32 ignored
    EXPECT_EQ(colour.Value(), 0x55667788u);
    unsigned char bytes[4];
    std::memcpy(bytes, &colour, 4);
    EXPECT_EQ(bytes[0], 0x88);
    EXPECT_EQ(bytes[3], 0x55);
    EXPECT_EQ(colour.Red(), 0x88);
    EXPECT_EQ(colour.Green(), 0x77);
    EXPECT_EQ(colour.Blue(), 0x66);
    EXPECT_EQ(colour.Fourth(), 0x55);
    EXPECT_EQ(ZL::ParamColor<unsigned long>::FromBytes(0x88, 0x77, 0x66, 0x55), colour);
}

TEST(ParamRect, DefaultsToZerosAndComparesAllFour) {
    EXPECT_EQ(ZL::ParamRect<CRect>(), ZL::ParamRect<CRect>(0, 0, 0, 0));
    EXPECT_NE(ZL::ParamRect<CRect>(0, 0, 400, 300), ZL::ParamRect<CRect>(0, 0, 400, 301));
    // The arguments are left, top, right and bottom, so the width is 300 - 100 = 200.
    EXPECT_EQ(ZL::ParamRect<CRect>(100, 0, 300, 300).Width(), 200);
    EXPECT_EQ(ZL::ParamRect<float>(0, 0, 1, 1), ZL::ParamRect<float>(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_NE(ZL::ParamPoint<CPoint>(1, 2), ZL::ParamPoint<CPoint>(2, 1));
}
