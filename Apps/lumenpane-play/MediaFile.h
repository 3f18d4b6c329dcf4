// Pictures of the first video stream of a media file, decoded with FFmpeg.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "FrameSource.h"

extern "C" {
#include <libavutil/avutil.h>
}

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;

namespace play {

// A headerless clip of raw pictures: size, FFmpeg pixel-format name, rate.
struct RawVideoLayout {
    int width = 0;
    int height = 0;
    std::string pixelFormat;
    AVRational frameRate{25, 1};
};

class MediaFile : public FrameSource {
public:
    // Opens path and the decoder of its best video stream (raw: the
    // rawvideo demuxer told the size, pixel format and rate). Null on failure, with error set to
    // one line "path: reason".
    static std::unique_ptr<MediaFile> Open(const std::string& path,
                                           const std::optional<RawVideoLayout>& raw,
                                           std::string& error);
    ~MediaFile() override;

    AVRational FrameRate() const override { return mFrameRate; }
    AVRational TimeBase() const override;
    std::int64_t StartTimestamp() const override;
    // The stream's stated duration, else the file's.
    std::optional<double> Duration() const override;
    // Seeks the demuxer to the key picture at or before timestamp, else the
    // first one, and empties the decoder.
    bool Seek(std::int64_t timestamp) override;
    // Seeks to the first byte in formats whose timestamps may jump, else to
    // the first timestamp.
    bool Rewind() override;
    int Width() const override;
    int Height() const override;
    // Decoding errors of single packets are skipped; a stream that yields no
    // picture at all, a read error other than the end, or an end before the
    // stream's stated picture count or duration is kError.
    ReadStatus Read(FramePtr& frame) override;
    std::string ErrorText() const override { return mError; }
    std::string Name() const override { return mPath; }

private:
    MediaFile() = default;
    bool OpenStream(const std::optional<RawVideoLayout>& raw);
    bool Fail(const std::string& reason);
    // Empties the decoder after the demuxer moved.
    void Restart();
    // Feeds the decoder one packet of the video stream; false at the end of
    // the input or on a read error.
    bool FeedDecoder();
    // Why the stream ended before its stated picture count or duration, or
    // empty when it did not.
    std::string Shortfall() const;

    std::string mPath;
    std::string mError;
    AVFormatContext* mFormat = nullptr;
    AVCodecContext* mCodec = nullptr;
    AVPacket* mPacket = nullptr;
    int mStreamIndex = -1;
    AVRational mFrameRate{25, 1};
    long long mFramesDecoded = 0;
    long long mDecodeErrors = 0;
    long long mLastTimestamp = AV_NOPTS_VALUE;
    bool mInputEnded = false;
    bool mReadFailed = false;
    // A seek happened: the pictures decoded no longer count the stream's.
    bool mSought = false;
};

// Parses "WIDTHxHEIGHT:PIXFMT[:FPS]" (FPS an integer or a ratio "30000/1001");
// nullopt with error set when it is malformed or names an unknown format.
std::optional<RawVideoLayout> ParseRawVideoLayout(const std::string& text, std::string& error);

// FFmpeg's text for an error code.
std::string FFmpegErrorText(int code);

}  // namespace play
