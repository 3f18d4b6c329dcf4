// PacingClock: due times of pictures from the frame rate.
#include "PacingClock.h"

namespace play {

// The duration of one frame is den/num seconds, so 25/1 gives 40 ms; num must not be zero.
PacingClock::PacingClock(AVRational framesPerSecond)
    : mFrameDuration(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
          static_cast<double>(framesPerSecond.den) / framesPerSecond.num))) {}

void PacingClock::StartAt(std::int64_t index, Clock::time_point now) {
    mOrigin = now;
    mOriginIndex = index;
    // A start made while paused counts the pause from here, so Resume adds no time from before it.
    mPausedAt = now;
}

PacingClock::Clock::time_point PacingClock::DueTime(std::int64_t index) const {
    return mOrigin + (index - mOriginIndex) * mFrameDuration;
}

bool PacingClock::CatchUp(std::int64_t index, Clock::time_point now) {
    // At 40 ms a frame, a picture 160 ms late keeps the schedule; only beyond that does it
    // restart.
    if (now - DueTime(index) <= kLateFrames * mFrameDuration) return false;
    StartAt(index, now);
    return true;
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
