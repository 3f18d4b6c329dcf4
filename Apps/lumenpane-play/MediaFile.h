// Pictures of the first video stream of a media file, decoded with FFmpeg.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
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

class MediaFile : public FrameSource {
public:
    // Opens path (always a local file name, never a protocol; a name with
    // one %d-style field that names no file is an image sequence) and the
    // decoder of its best video stream. Null on failure, with error set to
    // one line "path: reason".
    static std::unique_ptr<MediaFile> Open(const std::string& path, std::string& error);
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
    // Pictures carry the pixel aspect FFmpeg guesses from stream and
    // container. Packets that fail to decode are skipped and counted; a
    // stream that yields no picture at all is kError; a read error or an end
    // before the stream's stated picture count or duration ends it (kEnd)
    // with DamageSummary saying where.
    ReadStatus Read(FramePtr& frame) override;
    std::string ErrorText() const override { return mError; }
    std::string Name() const override { return mPath; }
    std::string Details() const override;
    std::string DamageSummary() const override;

    // The turn the display matrix gives the stream's pictures in degrees
    // clockwise (0, 90, 180 or 270), and whether it then mirrors them left
    // to right.
    int Clockwise() const { return mClockwise; }
    bool Mirrored() const { return mMirrored; }

private:
    MediaFile() = default;
    bool OpenStream();
    bool OpenInput();
    bool OpenDecoder();
    void ReadDisplayMatrix();
    bool Fail(const std::string& reason);
    // Empties the decoder after the demuxer moved.
    void Restart();
    // Feeds the decoder one packet of the video stream; false at the end of
    // the input or on a read error.
    bool FeedDecoder();
    // The video stream's next packet from the demuxer; FFmpeg's result.
    int ReadStreamPacket(AVPacket* packet);
    // The video stream's next packet, the ones read ahead after a seek
    // first; FFmpeg's result.
    int NextPacket(AVPacket* packet);
    // After a seek a demuxer guesses the times of packets that carry none
    // from the first packet's, which in a program stream is often the piece
    // of a picture that takes the next picture's time: every guess is then
    // off by pictures. Reads ahead to the first later packet with a time of
    // its own and moves the guesses before it to meet it.
    void RetimeAfterSeek();
    // Moves the times of the packets read ahead before the last by the
    // difference between the last's time and the one guessed for it.
    void ShiftGuessedTimes();
    // Ticks of the stream's time base per picture at its rate.
    std::int64_t FrameTicks() const;

    struct PacketFree {
        void operator()(AVPacket* packet) const;
    };
    using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
    // "cut short at 00:00:03.2" when the stream ended before its stated
    // picture count or duration, or empty when it did not.
    std::string Shortfall() const;
    // The stream time of the end of the last picture decoded, as text.
    std::string LastPictureEnd() const;

    std::string mPath;
    std::string mError;
    std::string mReadError;
    AVFormatContext* mFormat = nullptr;
    AVCodecContext* mCodec = nullptr;
    AVPacket* mPacket = nullptr;
    // The FIFO FFmpeg reads from, or -1 for a file it opens itself.
    int mFifo = -1;
    int mStreamIndex = -1;
    int mAudioStreams = 0;
    AVRational mFrameRate{25, 1};
    int mClockwise = 0;
    bool mMirrored = false;
    long long mFramesDecoded = 0;
    long long mDamagedPictures = 0;
    long long mSkippedPackets = 0;
    long long mConsecutiveErrors = 0;
    long long mLastTimestamp = AV_NOPTS_VALUE;
    bool mInputEnded = false;
    // Read returned the end: only then can the stream be short.
    bool mReachedEnd = false;
    // A seek happened: the pictures decoded no longer count the stream's.
    bool mSought = false;
    // The next packet read retimes the packets after a seek.
    bool mRetimeAfterSeek = false;
    // Packets read ahead, the next first, and the result the read after
    // them gives when the input ended or failed meanwhile.
    std::deque<PacketPtr> mAhead;
    std::optional<int> mAheadResult;
};

// How long a FIFO may stay without data before the player gives up.
constexpr std::chrono::milliseconds kFifoWait{10000};

// Why path cannot be read as a file ("is a directory", "is empty", the
// system's text), or empty when it can. A FIFO is opened without blocking
// and waited on for data for at most fifoWait; once it has data, the open
// descriptor (reads blocking again) goes to fifo when given, which the
// caller then owns and reads from (opening the FIFO again could wait for
// ever for a writer that has gone), else it is closed.
std::string CheckReadableFile(const std::string& path,
                              std::chrono::milliseconds fifoWait = kFifoWait, int* fifo = nullptr);

// True when path is an image-sequence pattern FFmpeg's image2 reader takes:
// exactly one "%d" or "%0Nd" field and no other "%" but "%%".
bool IsSequencePattern(const std::string& path);

// Seconds as "HH:MM:SS.d".
std::string ClockText(double seconds);

// FFmpeg's text for an error code.
std::string FFmpegErrorText(int code);

}  // namespace play
