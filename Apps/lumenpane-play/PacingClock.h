// When each picture of a stream is due on the screen: its time in the
// stream after a start on a monotonic clock, stopped while paused; and
// what becomes of a picture that comes late.
#pragma once

#include <chrono>

namespace play {

class PacingClock {
public:
    using Clock = std::chrono::steady_clock;

    // A late picture is still shown when nothing was handed over for this
    // long, so that a machine that cannot keep up shows what it can; the
    // schedule then starts again from it.
    static constexpr std::chrono::milliseconds kLongestHold{100};

    enum class Turn {
        kWait,  // not due yet: wait until DueTime
        kShow,  // hand it over now
        kDrop,  // late: skip it
    };

    // pictureDuration: seconds per picture at the stream's rate, which is
    // how late a picture may be and still be shown.
    explicit PacingClock(double pictureDuration);

    // The picture at seconds (stream time) becomes due at now.
    void StartAt(double seconds, Clock::time_point now);
    // When the picture at seconds is due; past when it is late.
    Clock::time_point DueTime(double seconds) const;
    // True when the picture at seconds is more than a picture duration
    // past its time at now.
    bool IsLate(double seconds, Clock::time_point now) const;
    // What to do with the picture at seconds at now, the last picture having
    // been handed over at lastShown. Not for a paused clock.
    Turn Decide(double seconds, Clock::time_point now, Clock::time_point lastShown);

    void Pause(Clock::time_point now);
    // The pause's length is added to every due time.
    void Resume(Clock::time_point now);
    bool IsPaused() const { return mPaused; }

private:
    Clock::duration mLateLimit;
    Clock::time_point mOrigin{};
    double mOriginSeconds = 0.0;
    Clock::time_point mPausedAt{};
    bool mPaused = false;
};

}  // namespace play
