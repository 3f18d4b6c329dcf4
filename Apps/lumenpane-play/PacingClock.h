// When each picture of a stream is due on the screen: one frame duration
// apart from a start, stopped while paused.
#pragma once

#include <chrono>
#include <cstdint>

extern "C" {
#include <libavutil/rational.h>
}

namespace play {

class PacingClock {
public:
    using Clock = std::chrono::steady_clock;

    // A picture due this much earlier than now is late: the schedule starts
    // again from it instead of rushing the pictures after it.
    static constexpr int kLateFrames = 4;

    explicit PacingClock(AVRational framesPerSecond);

    Clock::duration FrameDuration() const { return mFrameDuration; }
    // Picture number index becomes due at now.
    void StartAt(std::int64_t index, Clock::time_point now);
    // When picture index is due; past when it is late.
    Clock::time_point DueTime(std::int64_t index) const;
    // Starts the schedule again at index when it is more than kLateFrames
    // behind now; true when it did.
    bool CatchUp(std::int64_t index, Clock::time_point now);
    void Pause(Clock::time_point now);
    // The pause's length is added to every due time.
    void Resume(Clock::time_point now);
    bool IsPaused() const { return mPaused; }

private:
    Clock::duration mFrameDuration;
    Clock::time_point mOrigin{};
    std::int64_t mOriginIndex = 0;
    Clock::time_point mPausedAt{};
    bool mPaused = false;
};

}  // namespace play
