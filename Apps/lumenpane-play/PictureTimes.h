// Where the pictures of a stream lie in time: seconds from the stream's
// start, read from their timestamps in the stream's time base. A picture
// without a timestamp comes one picture duration (at the stream's rate)
// after the one before it.
#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/rational.h>
}

namespace play {

class PictureTimes {
public:
    // start is the timestamp of the stream's start, or AV_NOPTS_VALUE when
    // the stream does not say: the first picture with a timestamp is then
    // the start. framesPerSecond is never zero.
    PictureTimes(AVRational timeBase, std::int64_t start, AVRational framesPerSecond);

    // The time of picture, the one read after the pictures asked about
    // before (its best-effort timestamp, else its pts, else the time after
    // the one before).
    double TimeOf(const AVFrame& picture);
    // After a seek: a first picture without a timestamp lies at seconds.
    void Restart(double seconds);

    // The picture number at seconds: the time counted in pictures of the
    // stream's rate, rounded; the count of pictures before it in a stream of
    // constant rate.
    std::int64_t NumberAt(double seconds) const;
    // The stream timestamp of seconds.
    std::int64_t TimestampAt(double seconds) const;
    // Seconds per picture at the stream's rate.
    double PictureDuration() const { return mPictureDuration; }

private:
    double mTimeBase;
    std::int64_t mStart;
    double mPictureDuration;
    double mNextWithout = 0.0;
};

}  // namespace play
