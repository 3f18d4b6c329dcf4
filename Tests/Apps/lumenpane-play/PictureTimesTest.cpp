// Tests of picture times read from stream timestamps.
#include "PictureTimes.h"

#include <gtest/gtest.h>

#include "FrameSource.h"

namespace play {
namespace {

// A picture carrying only timestamps.
FramePtr Stamped(std::int64_t bestEffort, std::int64_t pts) {
    FramePtr frame = MakeFrame();
    frame->best_effort_timestamp = bestEffort;
    frame->pts = pts;
    return frame;
}

// The rows share one PictureTimes and must run in this order: a row with no timestamp continues
// from the row before it, so 1.04 s becomes 1.08 and then 1.12 at 1/25 s a picture.
TEST(PictureTimes, TimesComeFromTimestampsAndFillGapsAtTheStreamRate) {
    // Milliseconds, a stream starting at 500, 25 pictures a second on average.
    PictureTimes times({1, 1000}, 500, {25, 1});
    const struct {
        const char* name;
        std::int64_t bestEffort;
        std::int64_t pts;
        double seconds;
    } kCases[] = {
        {"the start", 500, 500, 0.0},
        {"one picture on", 540, 540, 0.04},
        {"a second later", 1540, 1540, 1.04},
        {"no timestamp: a picture after the one before", AV_NOPTS_VALUE, AV_NOPTS_VALUE, 1.08},
        {"and another", AV_NOPTS_VALUE, AV_NOPTS_VALUE, 1.12},
        {"pts alone", AV_NOPTS_VALUE, 3500, 3.0},
        {"best effort wins over pts", 4500, 4000, 4.0},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_NEAR(times.TimeOf(*Stamped(testCase.bestEffort, testCase.pts)), testCase.seconds,
                    1e-9);
    }
}

TEST(PictureTimes, AnUnknownStartIsTheFirstTimestamp) {
    PictureTimes times({1, 90000}, AV_NOPTS_VALUE, {30000, 1001});
    // With no timestamp so far the time is 0, and this untimed picture does not fix the start:
    // 126000 on the next line still does.
    EXPECT_DOUBLE_EQ(times.TimeOf(*Stamped(AV_NOPTS_VALUE, AV_NOPTS_VALUE)), 0.0);
    EXPECT_DOUBLE_EQ(times.TimeOf(*Stamped(126000, 126000)), 0.0);
    // 3003 ticks past the start at 90000 a second are 1001/30000 s, one picture.
    EXPECT_NEAR(times.TimeOf(*Stamped(129003, 129003)), 1001.0 / 30000, 1e-9);
    EXPECT_EQ(times.TimestampAt(2.0), 126000 + 180000);
}

TEST(PictureTimes, NumbersCountPicturesOfTheRateAndSeeksRestartTheGapFilling) {
    PictureTimes times({1, 90000}, 0, {30000, 1001});
    EXPECT_EQ(times.NumberAt(0.0), 0);
    EXPECT_EQ(times.NumberAt(1001.0 / 30000 * 1234), 1234);
    // A time 1 ms short of picture 1234 still counts as that picture, so plain truncation in
    // NumberAt would fail here.
    EXPECT_EQ(times.NumberAt(1001.0 / 30000 * 1234 - 0.001), 1234);
    EXPECT_EQ(times.TimestampAt(10.0), 900000);
    times.TimeOf(*Stamped(900000, 900000));
    times.Restart(2.5);
    // The picture after Restart takes 2.5 itself, neither one picture later nor a continuation
    // from the 10 s timed just before.
    EXPECT_DOUBLE_EQ(times.TimeOf(*Stamped(AV_NOPTS_VALUE, AV_NOPTS_VALUE)), 2.5);
}

}  // namespace
}  // namespace play
