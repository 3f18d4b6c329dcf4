// Texel taps of one axis: nearest and linear reads, weight steps, edges.
#include "convert/PictureSampling.h"

#include <gtest/gtest.h>

namespace {

using LP::convert::AxisSampling;
using LP::convert::Filter;
using LP::convert::SampleAxis;

// Zero-weight expectations name the same texel twice, so a tap that reads one texel does not point
// at a neighbour it gives no share.
TEST(PictureSamplingTest, TapsReadTheTexelsATextureUnitReads) {
    // The third value is taken off the scaled position: 3.0 / 8 becomes 3.0 - 0.5 = 2.5, which
    // blends texels 2 and 3 half and half.
    const AxisSampling eight{8, 8.0, 0.5, Filter::kLinear};
    const AxisSampling nearest{8, 8.0, 0.5, Filter::kNearest};
    // Chroma on each pair's first luma of a 16-pixel row: 8 texels read at
    // s * 8 - 0.25.
    const AxisSampling cosited{8, 8.0, 0.25, Filter::kLinear};
    // For the last two rows the positions are 2 + 1/1024 and 3 - 1/1024. The first is a quarter of
    // a 1/256 step and rounds to 0; the second is 255.75 steps, rounds to 256 and so becomes texel
    // 3 with weight 0.
    const struct {
        const char* name;
        AxisSampling axis;
        double s;
        int first, second;
        float weight;
    } cases[] = {
        {"a texel centre reads that texel alone", eight, 2.5 / 8, 2, 2, 0.0f},
        {"between two centres both share", eight, 3.0 / 8, 2, 3, 0.5f},
        {"a quarter of the way", eight, 2.75 / 8, 2, 3, 0.25f},
        {"before the first centre the edge texel repeats", eight, 0.1 / 8, 0, 0, 0.0f},
        {"past the last centre the edge texel repeats", eight, 7.9 / 8, 7, 7, 0.0f},
        {"nearest reads the texel the position lies in", nearest, 2.99 / 8, 2, 2, 0.0f},
        {"nearest clamps at the edge", nearest, 1.0, 7, 7, 0.0f},
        {"co-sited chroma of an even pixel is its pair's", cosited, 4.5 / 16, 2, 2, 0.0f},
        {"co-sited chroma of an odd pixel is the mean of two pairs", cosited, 5.5 / 16, 2, 3, 0.5f},
        {"weights come in steps of 1/256", eight, (2.5 + 1.0 / 1024) / 8, 2, 2, 0.0f},
        {"a weight rounding up to one reads the next texel", eight, (3.5 - 1.0 / 1024) / 8, 3, 3,
         0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LP::convert::Tap tap = SampleAxis(c.axis, c.s);
        EXPECT_EQ(tap.first, c.first);
        EXPECT_EQ(tap.second, c.second);
        EXPECT_FLOAT_EQ(tap.weight, c.weight);
    }
}

TEST(PictureSamplingTest, OutputPixelCentresSpreadOverTheShownPart) {
    EXPECT_DOUBLE_EQ(LP::convert::OutputCoordinate(0.0, 1.0, 4, 0), 0.125);
    EXPECT_DOUBLE_EQ(LP::convert::OutputCoordinate(0.0, 1.0, 4, 3), 0.875);
    // Pixel 1 of 2 has its centre at 1.5 / 2 = 0.75 of the range, and 0.5 + 0.75 * 0.5 = 0.875.
    EXPECT_DOUBLE_EQ(LP::convert::OutputCoordinate(0.5, 1.0, 2, 1), 0.875);
}

}  // namespace
