// A stream of decoded pictures: a media file or the built-in test clip.
#pragma once

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/rational.h>
}

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace play {

struct FramePlan;

struct AVFrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, AVFrameDeleter>;

// A new, empty AVFrame.
FramePtr MakeFrame();

enum class ReadStatus {
    kFrame,  // a picture was returned
    kEnd,    // the stream ended normally
    kError,  // the stream cannot go on; ErrorText() says why
};

class FrameSource {
public:
    virtual ~FrameSource() = default;

    // Frames per second of the stream; never zero.
    virtual AVRational FrameRate() const = 0;
    // The unit of the pictures' timestamps.
    virtual AVRational TimeBase() const = 0;
    // The timestamp of the stream's start; AV_NOPTS_VALUE when unknown.
    virtual std::int64_t StartTimestamp() const = 0;
    // Seconds from the start to the end of the stream; nullopt when unknown.
    virtual std::optional<double> Duration() const = 0;
    // Makes the next Read return a key picture at or before timestamp (the
    // first picture when there is none) and the pictures after it; some
    // demuxers land after it instead. False when the source cannot seek; it
    // then reads on where it was.
    virtual bool Seek(std::int64_t timestamp) = 0;
    // Makes the next Read return the stream's first picture; false as Seek.
    virtual bool Rewind() = 0;
    // Picture size, format and colour tags; every picture returned has
    // them (the first picture may refine them, see the sources).
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Stores the next picture in frame (reference counted, read-only).
    virtual ReadStatus Read(FramePtr& frame) = 0;
    // One line for the user after kError.
    virtual std::string ErrorText() const = 0;
    // A short text naming the source ("file.mkv", "built-in test clip").
    virtual std::string Name() const = 0;
    // What the stream is beyond its pictures' format, for the "playing"
    // line ("h264 High, 1 audio stream not played"); empty when nothing.
    virtual std::string Details() const { return {}; }
    // After kEnd: one line saying which parts were damaged or missing
    // ("3 pictures damaged, cut short at 00:00:03.2"); empty for a whole
    // stream.
    virtual std::string DamageSummary() const { return {}; }
    // Pictures reach the surface as plan says from now on: a source that
    // can may read them straight into host frames of its target format
    // (AttachHostFrame), saving the copy.
    virtual void HandOverIn(const FramePlan& /*plan*/) {}
};

}  // namespace play
