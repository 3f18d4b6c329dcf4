// PacingClock: due times of pictures from their stream times.
#include "PacingClock.h"

namespace play {
namespace {

// Ties stream times to a monotonic clock through one anchor, the pair mOrigin and mOriginSeconds,
// which StartAt sets before due times mean anything. Decide measures a picture's lateness from
// that anchor and moves it after a long gap; Resume shifts it by the pause's length.
PacingClock::Clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<PacingClock::Clock::duration>(
        std::chrono::duration<double>(seconds));
}

}  // namespace

PacingClock::PacingClock(double pictureDuration) : mLateLimit(Seconds(pictureDuration)) {}

void PacingClock::StartAt(double seconds, Clock::time_point now) {
    mOrigin = now;
    mOriginSeconds = seconds;
    // A start during a pause restarts the pause too, or Resume would add time from before this
    // origin.
    mPausedAt = now;
}

PacingClock::Clock::time_point PacingClock::DueTime(double seconds) const {
    return mOrigin + Seconds(seconds - mOriginSeconds);
}

bool PacingClock::IsLate(double seconds, Clock::time_point now) const {
    return now - DueTime(seconds) > mLateLimit;
}

PacingClock::Turn PacingClock::Decide(double seconds, Clock::time_point now,
                                      Clock::time_point lastShown) {
    if (now < DueTime(seconds)) return Turn::kWait;
    if (!IsLate(seconds, now)) return Turn::kShow;
    // With 40 ms pictures, one 60 ms late is dropped 50 ms after the last, but shown after 100 ms.
    if (now - lastShown < kLongestHold) return Turn::kDrop;
    StartAt(seconds, now);
    return Turn::kShow;
}

void PacingClock::Pause(Clock::time_point now) {
    if (mPaused) return;
    mPaused = true;
    mPausedAt = now;
}

void PacingClock::Resume(Clock::time_point now) {
    if (!mPaused) return;
    mPaused = false;
    mOrigin += now - mPausedAt;
}

}  // namespace play
