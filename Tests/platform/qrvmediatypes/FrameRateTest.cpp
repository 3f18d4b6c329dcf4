// Frame rates as frame durations in ticks.
#include <gtest/gtest.h>

#include <cstdint>

#include "qrvmediatypes/FrameRate.h"

namespace {

using namespace qrvmediatypes;

// Checks a rate stored as the length of one frame: 254016000000 ticks over 4233600000 gives 60
// frames per second. Zero and negative durations read as 0.0.
TEST(FrameRate, HoldsTheFrameDurationInTicksOf254016000000PerSecond) {
    EXPECT_EQ(FrameRate(4233600000).ToDouble(), 60.0);
    // 254016000000 / 59 is about 4305355932.2, so a whole number of ticks only comes close to 59.
    EXPECT_NEAR(FrameRate(4305355932).ToDouble(), 59.0, 1e-8);
    EXPECT_EQ(FrameRate(4233600000).FrameDuration(), 4233600000);
    EXPECT_NE(FrameRate(4233600000), FrameRate(4233600001));

    // The longest duration gives about 2.75e-8 frames per second, tiny but distinct from the zero
    // rate.
    const FrameRate unknownRefresh(INT64_MAX);
    EXPECT_FALSE(unknownRefresh.IsZero());
    EXPECT_GT(unknownRefresh.ToDouble(), 0.0);
    EXPECT_LT(unknownRefresh.ToDouble(), 1e-6);
    EXPECT_NE(unknownRefresh, kFrameRate_Zero);
}

TEST(FrameRate, ZeroRateHasNoDuration) {
    EXPECT_EQ(FrameRate(), kFrameRate_Zero);
    EXPECT_TRUE(kFrameRate_Zero.IsZero());
    EXPECT_EQ(kFrameRate_Zero.ToDouble(), 0.0);
    EXPECT_EQ(FrameRate(-5).ToDouble(), 0.0);
}

}  // namespace
