// Tests of the pacing clock: due times from stream times, pauses, and what
// becomes of early, timely and late pictures.
#include "PacingClock.h"

#include <gtest/gtest.h>

namespace play {
namespace {

using std::chrono::milliseconds;
using Clock = PacingClock::Clock;
using Turn = PacingClock::Turn;

TEST(PacingClock, PicturesAreDueAtTheirStreamTimesWhateverTheirSpacing) {
    PacingClock clock(1.0 / 25);
    const Clock::time_point start{};
    clock.StartAt(1.0, start);
    EXPECT_EQ(clock.DueTime(1.0), start);
    EXPECT_EQ(clock.DueTime(1.04), start + milliseconds(40));
    EXPECT_EQ(clock.DueTime(4.0), start + milliseconds(3000));
    EXPECT_EQ(clock.DueTime(0.5), start - milliseconds(500));
}

TEST(PacingClock, APauseDelaysEveryLaterPicture) {
    PacingClock clock(1.0 / 25);
    const Clock::time_point start{};
    clock.StartAt(0.4, start);
    const auto dueBefore = clock.DueTime(0.48);
    clock.Pause(start + milliseconds(20));
    clock.Pause(start + milliseconds(500));  // already paused: no new start of the pause
    EXPECT_TRUE(clock.IsPaused());
    clock.Resume(start + milliseconds(1020));
    EXPECT_FALSE(clock.IsPaused());
    EXPECT_EQ(clock.DueTime(0.48) - dueBefore, milliseconds(1000));
    clock.Resume(start + milliseconds(5000));  // not paused: nothing moves
    EXPECT_EQ(clock.DueTime(0.48) - dueBefore, milliseconds(1000));
}

TEST(PacingClock, EarlyPicturesWaitTimelyOnesShowAndLateOnesDrop) {
    const Clock::time_point start{};
    // 25 pictures a second: up to 40 ms late is still in time. The picture
    // at 0.1 s is due at 100 ms.
    const struct {
        const char* name;
        int now;
        int lastShown;
        Turn turn;
    } kCases[] = {
        {"before its time", 99, 60, Turn::kWait},
        {"at its time", 100, 60, Turn::kShow},
        {"a picture late", 140, 60, Turn::kShow},
        {"more than a picture late", 141, 100, Turn::kDrop},
        {"late with the last picture shown just under the longest hold ago", 300, 201, Turn::kDrop},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.name);
        PacingClock clock(1.0 / 25);
        clock.StartAt(0.0, start);
        EXPECT_EQ(clock.Decide(0.1, start + milliseconds(testCase.now),
                               start + milliseconds(testCase.lastShown)),
                  testCase.turn);
        EXPECT_EQ(clock.DueTime(0.1), start + milliseconds(100)) << "the schedule moved";
    }
}

TEST(PacingClock, ALatePictureAfterTheLongestHoldShowsAndStartsTheScheduleAgain) {
    PacingClock clock(1.0 / 25);
    const Clock::time_point start{};
    clock.StartAt(0.0, start);
    const auto now = start + milliseconds(400);
    EXPECT_EQ(clock.Decide(0.1, now, now - PacingClock::kLongestHold), Turn::kShow);
    EXPECT_EQ(clock.DueTime(0.1), now);
    EXPECT_EQ(clock.DueTime(0.14), now + milliseconds(40));
}

}  // namespace
}  // namespace play
