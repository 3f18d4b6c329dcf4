// Pictures of a headerless raw video file, read into buffers of a pool.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "FileMapping.h"
#include "FrameSource.h"
#include "HostFrame.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

struct AVBufferPool;

namespace play {

// A headerless clip of raw pictures: size, FFmpeg pixel-format name, rate.
struct RawVideoLayout {
    int width = 0;
    int height = 0;
    std::string pixelFormat;
    AVRational frameRate{25, 1};
};

// Parses "WIDTHxHEIGHT:PIXFMT[:FPS]" (FPS an integer or a ratio "30000/1001");
// nullopt with error set when it is malformed, out of range (sizes up to the
// library's largest frame) or names an unknown format.
std::optional<RawVideoLayout> ParseRawVideoLayout(const std::string& text, std::string& error);

// True when pictures of pictureBytes each, back to back in a file, can be
// host frames of layout where they lie: its planes follow one another with
// rows of samples only, top row first, so that the layout is the file's
// bytes (and every picture starts kRowAlignment-aligned).
bool CanDrawInPlace(const FK::HostFrameLayout& layout, std::size_t pictureBytes);

class RawVideoFile : public FrameSource {
public:
    // Opens path (a file or a FIFO) holding pictures of layout back to back.
    // Null with error set to one line "path: reason" when it cannot be read.
    static std::unique_ptr<RawVideoFile> Open(const std::string& path, const RawVideoLayout& layout,
                                              std::string& error);
    ~RawVideoFile() override;

    AVRational FrameRate() const override { return mLayout.frameRate; }
    // Picture numbers are the timestamps.
    AVRational TimeBase() const override { return av_inv_q(mLayout.frameRate); }
    std::int64_t StartTimestamp() const override { return 0; }
    // The whole pictures of a file; nullopt for a FIFO.
    std::optional<double> Duration() const override;
    // Moves to picture timestamp (the last one past the end); false for a
    // FIFO, which cannot seek.
    bool Seek(std::int64_t timestamp) override;
    bool Rewind() override { return Seek(0); }
    int Width() const override { return mLayout.width; }
    int Height() const override { return mLayout.height; }
    // The next whole picture, in a buffer of the pool that goes back to it
    // once every reference to the picture is gone (frame's own first). A
    // partial picture at the end is not shown: kEnd, with DamageSummary
    // saying so (kError when it is the only one).
    ReadStatus Read(FramePtr& frame) override;
    std::string ErrorText() const override { return mError; }
    std::string Name() const override { return mPath; }
    std::string Details() const override { return "raw " + mLayout.pixelFormat; }
    std::string DamageSummary() const override { return mDamage; }
    // Pictures handed over in their own layout, unconverted, are read
    // straight into host frames when the file's rows and the frame's rows
    // hold the same bytes; from a regular file whose bytes are the frames'
    // as they lie (CanDrawInPlace), they are not read at all but mapped
    // (MakeMappedFrame): their pages are made present here, on the reading
    // thread, and the system reads ahead of them. A mapped picture the file
    // no longer holds whole when it is read ends the clip as a short read
    // would; what a file cut short loses of pictures already handed over
    // reads as zeros.
    void HandOverIn(const FramePlan& plan) override;

    // Buffers the pool made so far: a few, however long the clip.
    int BuffersMade() const { return mBuffersMade; }
    // Host frames made so far for reading into (HandOverIn).
    std::size_t HostFramesMade() const { return mHostFrames.FramesCreated(); }

private:
    RawVideoFile() = default;
    static AVBufferRef* MakeBuffer(void* opaque, std::size_t size);
    // Reads up to count bytes; the bytes read, or -1 on a read error.
    long long ReadFully(std::uint8_t* into, std::size_t count);
    // Reads the next picture into frame: into a host frame when one is
    // planned, else a pool buffer. The bytes read (short at the end), or -1.
    long long ReadPicture(AVFrame& frame);
    long long ReadIntoHostFrame(AVFrame& frame);
    // Gives frame the next picture's pixels in the mapping; past the
    // mapping's end (the file grew), reads it. As ReadPicture.
    long long MapPicture(AVFrame& frame);
    // Maps the file into mMapping when it is a regular file the system
    // maps; leaves mMapping null otherwise.
    void MapFile();
    // The bytes of the picture at offset the file holds now (a whole one at
    // most), or -1 when it cannot say.
    long long BytesHeldAt(std::size_t offset) const;
    // Sets the status for a picture read short (got bytes of it).
    ReadStatus EndAt(long long got);

    std::string mPath;
    RawVideoLayout mLayout;
    AVPixelFormat mFormat = AV_PIX_FMT_NONE;
    std::size_t mPictureBytes = 0;
    int mDescriptor = -1;
    AVBufferPool* mPool = nullptr;
    int mBuffersMade = 0;
    std::int64_t mNext = 0;
    // Set by HandOverIn when pictures go straight into host frames.
    std::optional<qrvmediatypes::PixelFormat> mHostFormat;
    HostFramePool mHostFrames;
    // Set by HandOverIn when pictures are mapped rather than read; the
    // descriptor's position is then not kept in step with mNext.
    std::shared_ptr<const FileMapping> mMapping;
    std::string mError;
    std::string mDamage;
};

}  // namespace play
