// RawVideoFile: reading headerless pictures into pooled buffers.
#include "RawVideoFile.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <vector>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <regex>

#include <Lumenpane/platform/FK/HostFrameLayout.h>

#include "MappedFrame.h"
#include "MediaFile.h"
#include "PictureFormat.h"

namespace play {
namespace {

// The largest width or height of a raw clip: the library's largest frame.
constexpr int kMaxRawDimension = FK::kMaxFrameDimension;
// Plane rows start this aligned in a pool buffer: the file's rows are tight,
// so only the start is aligned.
constexpr int kBufferAlignment = 1;

// Decimal digits (matched by the caller) as an int of at most limit.
bool ParseCount(const std::string& digits, int limit, int& value) {
    // from_chars reports a number too large for int as an error, and the end test refuses trailing
    // characters. A number above limit is still stored in value, so callers must drop it when this
    // returns false.
    const auto [end, result] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return result == std::errc() && end == digits.data() + digits.size() && value <= limit;
}

}  // namespace

std::optional<RawVideoLayout> ParseRawVideoLayout(const std::string& text, std::string& error) {
    // Static, so the expression is built only once. "1920x1080:yuv420p:30000/1001" gives the
    // groups 1920, 1080, yuv420p, 30000 and 1001; the last two are optional, and a denominator
    // needs a numerator before it.
    static const std::regex kPattern(
        R"(^([0-9]+)x([0-9]+):([A-Za-z0-9_]+)(?::([0-9]+)(?:/([0-9]+))?)?$)");
    std::smatch match;
    if (!std::regex_match(text, match, kPattern)) {
        error = "--raw wants WIDTHxHEIGHT:PIXFMT[:FPS], not \"" + text + "\"";
        return std::nullopt;
    }
    RawVideoLayout layout;
    layout.pixelFormat = match[3];
    const bool sized = ParseCount(match[1], kMaxRawDimension, layout.width) &&
                       ParseCount(match[2], kMaxRawDimension, layout.height);
    bool rated = true;
    // Without a rate the layout keeps its default of 25/1. A plain "30" becomes 30/1, and the
    // denominator is parsed only when group 5 matched.
    if (match[4].matched) {
        layout.frameRate.den = 1;
        rated = ParseCount(match[4], INT_MAX, layout.frameRate.num) &&
                (!match[5].matched || ParseCount(match[5], INT_MAX, layout.frameRate.den));
    }
    // Zeros get through both the pattern and ParseCount, so "0x480" or a rate of "25/0" is stopped
    // here. Duration divides by the rate and TimeBase inverts it, so neither part may be zero.
    if (!sized || !rated || layout.width <= 0 || layout.height <= 0 || layout.frameRate.num <= 0 ||
        layout.frameRate.den <= 0) {
        error = "--raw: the size must be 1 to " + std::to_string(kMaxRawDimension) +
                " and the frame rate positive, not \"" + text + "\"";
        return std::nullopt;
    }
    // An unknown name gives AV_PIX_FMT_NONE, which has no descriptor. Hardware formats hold no
    // pixels in plain memory, and bitstream formats pack them across byte borders, so neither can
    // be read as rows of bytes.
    const AVPixelFormat format = av_get_pix_fmt(layout.pixelFormat.c_str());
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    if (!descriptor ||
        (descriptor->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM))) {
        error = "--raw: FFmpeg has no pixel format \"" + layout.pixelFormat + "\" of bytes";
        return std::nullopt;
    }
    return layout;
}

std::unique_ptr<RawVideoFile> RawVideoFile::Open(const std::string& path,
                                                 const RawVideoLayout& layout, std::string& error) {
    // The constructor is private, out of reach of make_unique. From here every failing return runs
    // the destructor, which copes with a descriptor of -1 and a null pool.
    std::unique_ptr<RawVideoFile> file(new RawVideoFile);
    file->mPath = path;
    file->mLayout = layout;
    file->mFormat = av_get_pix_fmt(layout.pixelFormat.c_str());
    // The size of a picture with tight rows, the unit of every offset in this class: 1920x1080
    // yuv420p takes 1920 * 1080 * 3 / 2 = 3110400 bytes. A failure comes back negative.
    const int bytes =
        av_image_get_buffer_size(file->mFormat, layout.width, layout.height, kBufferAlignment);
    if (bytes <= 0) {
        error = path + ": --raw " + std::to_string(layout.width) + "x" +
                std::to_string(layout.height) + " " + layout.pixelFormat +
                " is too large a picture";
        return nullptr;
    }
    file->mPictureBytes = static_cast<std::size_t>(bytes);
    if (const std::string problem = CheckReadableFile(path, kFifoWait, &file->mDescriptor);
        !problem.empty()) {
        error = path + ": " + problem;
        return nullptr;
    }
    // Opened here only when the check above left the descriptor at -1; otherwise the one it handed
    // over is used.
    if (file->mDescriptor < 0) file->mDescriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file->mDescriptor < 0) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    // The pool keeps a bare pointer to this object for MakeBuffer. That holds because the object
    // stays at its heap address and new buffers are asked for only in ReadPicture, never after
    // destruction.
    file->mPool = av_buffer_pool_init2(file->mPictureBytes, file.get(), MakeBuffer, nullptr);
    if (!file->mPool) {
        error = path + ": out of memory";
        return nullptr;
    }
    return file;
}

RawVideoFile::~RawVideoFile() {
    // Buffers still held elsewhere free themselves; the pool goes with the last.
    av_buffer_pool_uninit(&mPool);
    if (mDescriptor >= 0) close(mDescriptor);
}

AVBufferRef* RawVideoFile::MakeBuffer(void* opaque, std::size_t size) {
    // The pool calls this only when it has no returned buffer to hand out, so the count shows how
    // many pictures were held at once, not how many were read.
    ++static_cast<RawVideoFile*>(opaque)->mBuffersMade;
    return av_buffer_alloc(size);
}

std::optional<double> RawVideoFile::Duration() const {
    struct stat info {};
    if (fstat(mDescriptor, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    // Whole division leaves out a partial picture at the end. 250 whole pictures at 25/1 last 10
    // seconds.
    const auto pictures =
        static_cast<std::int64_t>(info.st_size) / static_cast<std::int64_t>(mPictureBytes);
    return static_cast<double>(pictures) / av_q2d(mLayout.frameRate);
}

bool RawVideoFile::Seek(std::int64_t timestamp) {
    struct stat info {};
    if (fstat(mDescriptor, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const auto bytes = static_cast<std::int64_t>(mPictureBytes);
    const std::int64_t pictures = static_cast<std::int64_t>(info.st_size) / bytes;
    // With 10 pictures, timestamp 99 becomes 9 and -5 becomes 0. The inner max keeps the upper
    // bound from falling below the lower one when the file holds no whole picture.
    const std::int64_t picture =
        std::clamp<std::int64_t>(timestamp, 0, std::max<std::int64_t>(pictures - 1, 0));
    if (lseek(mDescriptor, static_cast<off_t>(picture * bytes), SEEK_SET) < 0) return false;
    // Changed only once lseek has succeeded, so a failed seek leaves the picture number as it was.
    // Damage noted at an earlier end is forgotten, since playing may reach that end again.
    mNext = picture;
    mDamage.clear();
    return true;
}

long long RawVideoFile::ReadFully(std::uint8_t* into, std::size_t count) {
    std::size_t done = 0;
    // One read may bring less than asked, above all from a FIFO, so it is repeated until the
    // picture is full. Zero means the end and leaves a short count; a call broken off by a signal
    // is simply made again.
    while (done < count) {
        const ssize_t got = read(mDescriptor, into + done, count - done);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(done);
}

bool CanDrawInPlace(const FK::HostFrameLayout& layout, std::size_t pictureBytes) {
    // Rows of samples only are whole multiples of the alignment, so every
    // picture after the first starts aligned too.
    if (layout.bottomUp || layout.totalBytes != pictureBytes) return false;
    // The offset at which the next plane must begin. A first plane of 1080 rows of 1920 bytes asks
    // for the second at 2073600; a gap, an overlap or padded rows rule out drawing in place.
    std::size_t next = 0;
    for (int plane = 0; plane < layout.planeCount; ++plane) {
        const FK::PlaneLayout& rows = layout.planes[plane];
        if (rows.offset != next || rows.rowBytes != rows.usedRowBytes) return false;
        next += static_cast<std::size_t>(rows.rowBytes) * rows.rows;
    }
    return next == pictureBytes;
}

// Settles which of its three ways ReadPicture takes from now on. The earlier plan is undone first,
// so each early return below leaves mHostFormat empty and mMapping null, which means pool buffers.
void RawVideoFile::HandOverIn(const FramePlan& plan) {
    mHostFormat.reset();
    if (mMapping) {
        // Reading goes on from the picture after the last one mapped.
        mMapping.reset();
        lseek(mDescriptor, static_cast<off_t>(mNext * static_cast<std::int64_t>(mPictureBytes)),
              SEEK_SET);
    }
    if (plan.convert || FFmpegLayout(plan.target.layout) != WithoutRangeAlias(mFormat)) return;
    const auto layout = FK::GetHostFrameLayout(plan.target.format, mLayout.width, mLayout.height);
    int rowBytes[4] = {};
    if (!layout || av_image_fill_linesizes(rowBytes, mFormat, mLayout.width) < 0) return;
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(mFormat);
    // Each plane must have the same row length and row count in the file and in the host frame.
    // Chroma rows round up: a height of 5 with a shift of 1 gives 3 rows.
    for (int plane = 0; plane < layout->planeCount; ++plane) {
        const int rows =
            plane == 0 ? mLayout.height : AV_CEIL_RSHIFT(mLayout.height, descriptor->log2_chroma_h);
        if (layout->planes[plane].usedRowBytes != rowBytes[plane] ||
            layout->planes[plane].rows != rows)
            return;
    }
    // Set before mapping because MapPicture needs it too. When MapFile gets no mapping,
    // mHostFormat alone makes ReadPicture read into host frames instead.
    mHostFormat = plan.target.format;
    if (CanDrawInPlace(*layout, mPictureBytes)) MapFile();
}

void RawVideoFile::MapFile() {
    struct stat info {};
    if (fstat(mDescriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return;
    // The mapping covers the size the file has now; MapPicture deals with a file that grows or
    // shrinks later.
    mMapping = FileMapping::Map(mDescriptor, static_cast<std::size_t>(info.st_size),
                                FK::kBufferSlackBytes);
}

long long RawVideoFile::BytesHeldAt(std::size_t offset) const {
    struct stat info {};
    if (fstat(mDescriptor, &info) != 0) return -1;
    const auto size = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    // With pictures of 1000 bytes in a file of 2500, offset 2000 holds 500 and offset 3000 holds
    // 0. The comparison comes first because the unsigned subtraction would wrap around past the
    // end.
    return static_cast<long long>(size > offset ? std::min(size - offset, mPictureBytes) : 0);
}

long long RawVideoFile::MapPicture(AVFrame& frame) {
    const std::size_t offset = static_cast<std::size_t>(mNext) * mPictureBytes;
    const auto whole = static_cast<long long>(mPictureBytes);
    // The size is asked anew for each picture, as the file may change while it plays. A short
    // count goes back through Read to EndAt, just as a short read does.
    if (const long long held = BytesHeldAt(offset); held < whole) return held;
    if (offset + mPictureBytes > mMapping->Size()) {
        // The descriptor has not followed the mapped pictures, so it must be moved to this one
        // before reading.
        if (lseek(mDescriptor, static_cast<off_t>(offset), SEEK_SET) < 0) return -1;
        return ReadIntoHostFrame(frame);
    }
    if (!mMapping->Populate(offset, mPictureBytes)) {
        // Cut short since the look above, or the pages cannot be read.
        const long long held = BytesHeldAt(offset);
        // If the file still holds the whole picture, its pages could not be read, and that counts
        // as a read error rather than as the end.
        return held < whole ? held : -1;
    }
    const auto layout = FK::GetHostFrameLayout(*mHostFormat, mLayout.width, mLayout.height);
    const ZL::InterfaceRef<FK::IVideoFrame> host =
        MakeMappedFrame(mMapping, offset, *mHostFormat, mLayout.width, mLayout.height);
    if (!layout || !host || !AttachHostFrame(frame, host, *layout)) return -2;
    return whole;
}

long long RawVideoFile::ReadIntoHostFrame(AVFrame& frame) {
    const auto layout = FK::GetHostFrameLayout(*mHostFormat, mLayout.width, mLayout.height);
    const ZL::InterfaceRef<FK::IVideoFrame> host = mHostFrames.Take(
        *mHostFormat, mLayout.width, mLayout.height, qrvmediatypes::kPixelAspectRatio_Square);
    if (!layout || !host || !AttachHostFrame(frame, host, *layout)) return -2;
    // The file's rows in order, each to its place in the frame (bottom-up
    // frames take the first row last), read with as few calls as can be.
    std::vector<iovec> rows;
    // Only usedRowBytes of each row are asked for, not the full linesize, so a complete picture
    // adds up to the mPictureBytes that Read compares with.
    for (int plane = 0; plane < layout->planeCount; ++plane)
        for (int row = 0; row < layout->planes[plane].rows; ++row)
            rows.push_back(
                {frame.data[plane] + static_cast<std::ptrdiff_t>(row) * frame.linesize[plane],
                 static_cast<std::size_t>(layout->planes[plane].usedRowBytes)});
    long long done = 0;
    for (std::size_t next = 0; next < rows.size();) {
        // readv refuses more than IOV_MAX pieces at once. Where that is 1024, a picture with 2160
        // luma and twice 1080 chroma rows, 4320 in all, needs at least five calls.
        const int count = static_cast<int>(std::min<std::size_t>(rows.size() - next, IOV_MAX));
        const ssize_t got = readv(mDescriptor, rows.data() + next, count);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += got;
        // Past the rows read whole; a row read in part goes on from its middle.
        std::size_t left = static_cast<std::size_t>(got);
        while (next < rows.size() && left >= rows[next].iov_len) left -= rows[next++].iov_len;
        // With rows of 100 bytes and 250 read, two rows are passed and 50 bytes are left, so the
        // third goes on at byte 50 with 50 to come.
        if (left > 0) {
            rows[next].iov_base = static_cast<std::uint8_t*>(rows[next].iov_base) + left;
            rows[next].iov_len -= left;
        }
    }
    return done;
}

long long RawVideoFile::ReadPicture(AVFrame& frame) {
    // Tested before mHostFormat, which is set for mapped pictures as well.
    if (mMapping) return MapPicture(frame);
    if (mHostFormat) return ReadIntoHostFrame(frame);
    AVBufferRef* buffer = av_buffer_pool_get(mPool);
    if (!buffer) return -2;
    const long long got = ReadFully(buffer->data, mPictureBytes);
    // The frame takes the buffer even after a short or failed read, so that Read's av_frame_unref
    // gives it back to the pool. The call below only sets pointers and line sizes and copies no
    // pixels.
    frame.buf[0] = buffer;
    av_image_fill_arrays(frame.data, frame.linesize, buffer->data, mFormat, mLayout.width,
                         mLayout.height, kBufferAlignment);
    return got;
}

ReadStatus RawVideoFile::Read(FramePtr& frame) {
    if (!frame) frame = MakeFrame();
    // The buffer of the picture before goes back to its pool first.
    av_frame_unref(frame.get());
    const long long got = ReadPicture(*frame);
    // -2 stands for a missing buffer or host frame, kept apart from -1 for a read error, which
    // EndAt reports with errno.
    if (got == -2) {
        mError = mPath + ": out of memory";
        return ReadStatus::kError;
    }
    if (got != static_cast<long long>(mPictureBytes)) {
        av_frame_unref(frame.get());
        return EndAt(got);
    }
    frame->format = mFormat;
    frame->width = mLayout.width;
    frame->height = mLayout.height;
    // Advances only for a whole picture, so in EndAt mNext is still the number of the picture that
    // failed. Counted in TimeBase, picture 50 at 25 fps is due at 2 seconds.
    frame->pts = frame->best_effort_timestamp = mNext++;
    frame->sample_aspect_ratio = {1, 1};
    return ReadStatus::kFrame;
}

ReadStatus RawVideoFile::EndAt(long long got) {
    if (got < 0) {
        mError = mPath + ": read error after " + std::to_string(mNext) + " pictures (" +
                 std::strerror(errno) + ")";
        // An error before any picture fails the clip; a later one ends it normally and is told
        // through mDamage.
        if (mNext == 0) return ReadStatus::kError;
        mDamage = "read error after picture " + std::to_string(mNext - 1);
        return ReadStatus::kEnd;
    }
    if (got > 0)
        mDamage = "its last " + std::to_string(got) + " bytes are a partial picture (of " +
                  std::to_string(mPictureBytes) + "), not shown";
    if (mNext > 0) return ReadStatus::kEnd;
    // Reached when not even the first picture was whole, also for an empty file, which reports 0
    // bytes.
    mError = mPath + ": shorter than one " + std::to_string(mLayout.width) + "x" +
             std::to_string(mLayout.height) + " " + mLayout.pixelFormat + " picture (" +
             std::to_string(got) + " of " + std::to_string(mPictureBytes) + " bytes)";
    return ReadStatus::kError;
}

}  // namespace play
