// Tests of the pacing clock: due times, pauses and catching up.
#include "PacingClock.h"

#include <gtest/gtest.h>

namespace play {
namespace {

using std::chrono::milliseconds;
using Clock = PacingClock::Clock;

TEST(PacingClock, PicturesAreOneFrameDurationApart) {
    PacingClock clock({30000, 1001});
    const Clock::time_point start{};
    clock.StartAt(0, start);
    EXPECT_EQ(clock.DueTime(0), start);
    const double seconds =
        std::chrono::duration<double>(clock.DueTime(300) - clock.DueTime(0)).count();
    EXPECT_NEAR(seconds, 300 * 1001.0 / 30000.0, 1e-6);
}

TEST(PacingClock, APauseDelaysEveryLaterPicture) {
    PacingClock clock({25, 1});
    const Clock::time_point start{};
    clock.StartAt(10, start);
    const auto dueBefore = clock.DueTime(12);
    clock.Pause(start + milliseconds(20));
    clock.Pause(start + milliseconds(500));  // already paused: no new start of the pause
    EXPECT_TRUE(clock.IsPaused());
    clock.Resume(start + milliseconds(1020));
    EXPECT_FALSE(clock.IsPaused());
    EXPECT_EQ(clock.DueTime(12) - dueBefore, milliseconds(1000));
    clock.Resume(start + milliseconds(5000));  // not paused: nothing moves
    EXPECT_EQ(clock.DueTime(12) - dueBefore, milliseconds(1000));
}

TEST(PacingClock, OnlyALatePictureStartsTheScheduleAgain) {
    PacingClock clock({50, 1});  // 20 ms a picture
    const Clock::time_point start{};
    clock.StartAt(0, start);
    // Picture 5 is due at 100 ms; at 170 ms it is 70 ms (3.5 pictures) late.
    EXPECT_FALSE(clock.CatchUp(5, start + milliseconds(170)));
    EXPECT_EQ(clock.DueTime(5), start + milliseconds(100));
    // At 190 ms it is 4.5 pictures late: it becomes due now.
    EXPECT_TRUE(clock.CatchUp(5, start + milliseconds(190)));
    EXPECT_EQ(clock.DueTime(5), start + milliseconds(190));
    EXPECT_EQ(clock.DueTime(6), start + milliseconds(210));
}

}  // namespace
}  // namespace play
