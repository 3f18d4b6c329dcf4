// PictureTimes: picture times from stream timestamps.
#include "PictureTimes.h"

#include <cmath>

namespace play {

// The duration is the inverse of the rate: 25/1 gives 0.04 seconds.
PictureTimes::PictureTimes(AVRational timeBase, std::int64_t start, AVRational framesPerSecond)
    : mTimeBase(av_q2d(timeBase)), mStart(start), mPictureDuration(1.0 / av_q2d(framesPerSecond)) {}

// Each call moves mNextWithout on, so ask once per picture, in reading order.
double PictureTimes::TimeOf(const AVFrame& picture) {
    std::int64_t timestamp = picture.best_effort_timestamp;
    if (timestamp == AV_NOPTS_VALUE) timestamp = picture.pts;
    double seconds = mNextWithout;
    if (timestamp != AV_NOPTS_VALUE) {
        // The start is set once and survives Restart, so times after a seek count from the same
        // zero.
        if (mStart == AV_NOPTS_VALUE) mStart = timestamp;
        seconds = static_cast<double>(timestamp - mStart) * mTimeBase;
    }
    mNextWithout = seconds + mPictureDuration;
    return seconds;
}

void PictureTimes::Restart(double seconds) {
    mNextWithout = seconds;
}

std::int64_t PictureTimes::NumberAt(double seconds) const {
    // At 0.04 seconds per picture, 0.119 gives floor(2.975 + 0.5) = 3.
    return static_cast<std::int64_t>(std::floor(seconds / mPictureDuration + 0.5));
}

std::int64_t PictureTimes::TimestampAt(double seconds) const {
    const std::int64_t start = mStart == AV_NOPTS_VALUE ? 0 : mStart;
    // With time base 1/90000, 2 seconds is start + 180000.
    return start + static_cast<std::int64_t>(std::floor(seconds / mTimeBase + 0.5));
}

}  // namespace play
