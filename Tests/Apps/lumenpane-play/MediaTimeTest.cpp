// Tests of the stream times the user types and reads.
#include "MediaTime.h"

#include <gtest/gtest.h>

namespace play {
namespace {

// Fields count from the right: 01:02:03.456 is 3600 + 120 + 3.456 seconds. The leading field may
// pass 59, so 100:00 is 6000 seconds.
TEST(MediaTime, ParsesSecondsAndClockTimes) {
    const struct {
        const char* text;
        double seconds;
    } kCases[] = {
        {"0", 0.0},
        {"2.5", 2.5},
        {"90", 90.0},
        {"1:30", 90.0},
        {"01:02:03.456", 3723.456},
        {"0:00:59.9", 59.9},
        {"100:00", 6000.0},
        {"7.05", 7.05},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.text);
        const auto seconds = ParseMediaTime(testCase.text);
        ASSERT_TRUE(seconds);
        EXPECT_NEAR(*seconds, testCase.seconds, 1e-9);
    }
}

TEST(MediaTime, RefusesTimesOutOfRangeOrMalformed) {
    // Fields after the first stop at 59, a point needs digits on both sides and at most three
    // after it, and signs, spaces, units and exponents are refused.
    for (const char* text : {"", "-1", "+2", "1:60", "1:00:60", "1:2:3:4", "1.", ".5", "2.5000",
                             "1:30.5.2", "1: 30", "5s", "1e3", "0x10", "1::2", ":30"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseMediaTime(text));
    }
}

// Rounding carries into the higher fields: 59.9996 becomes one full minute, not 59 seconds and
// 1000 milliseconds. Negative times show as zero.
TEST(MediaTime, FormatsToTheMillisecondAndReadsBack) {
    EXPECT_EQ(FormatMediaTime(0.0), "00:00:00.000");
    EXPECT_EQ(FormatMediaTime(3723.4564), "01:02:03.456");
    EXPECT_EQ(FormatMediaTime(59.9996), "00:01:00.000");
    EXPECT_EQ(FormatMediaTime(-0.2), "00:00:00.000");
    EXPECT_NEAR(*ParseMediaTime(FormatMediaTime(4321.987)), 4321.987, 1e-9);
    EXPECT_EQ(PositionText(1.2, 10.0, 36), "00:00:01.200 / 00:00:10.000  picture 36");
    EXPECT_EQ(PositionText(1.2, std::nullopt, 36), "00:00:01.200 / unknown  picture 36");
}

}  // namespace
}  // namespace play
