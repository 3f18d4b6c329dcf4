// MediaFile: demuxing and decoding of a file's video stream with FFmpeg.
#include "MediaFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/pixdesc.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <regex>

namespace play {
namespace {

// A stream whose packets all fail to decode gives up after this many in a row.
constexpr long long kMaxConsecutiveDecodeErrors = 64;
constexpr AVRational kDefaultFrameRate{25, 1};
// A stream whose last picture starts this many pictures before the stated
// end is cut short.
constexpr std::int64_t kShortfallFrames = 2;

bool IsUsableRate(AVRational rate) {
    return rate.num > 0 && rate.den > 0;
}

// Why a path cannot be read as a file, or empty when it can.
std::string CheckReadableFile(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return "is a directory";
    if (access(path.c_str(), R_OK) != 0) return std::strerror(errno);
    if (S_ISREG(info.st_mode) && info.st_size == 0) return "is empty";
    return {};
}

}  // namespace

FramePtr MakeFrame() {
    return FramePtr(av_frame_alloc());
}

std::string FFmpegErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

std::optional<RawVideoLayout> ParseRawVideoLayout(const std::string& text, std::string& error) {
    static const std::regex kPattern(
        R"(^([0-9]+)x([0-9]+):([A-Za-z0-9_]+)(?::([0-9]+)(?:/([0-9]+))?)?$)");
    std::smatch match;
    if (!std::regex_match(text, match, kPattern)) {
        error = "--raw wants WIDTHxHEIGHT:PIXFMT[:FPS], not \"" + text + "\"";
        return std::nullopt;
    }
    RawVideoLayout layout;
    layout.width = std::stoi(match[1]);
    layout.height = std::stoi(match[2]);
    layout.pixelFormat = match[3];
    if (match[4].matched)
        layout.frameRate = {std::stoi(match[4]), match[5].matched ? std::stoi(match[5]) : 1};
    if (layout.width <= 0 || layout.height <= 0 || !IsUsableRate(layout.frameRate)) {
        error = "--raw: size and frame rate must be positive in \"" + text + "\"";
        return std::nullopt;
    }
    if (av_get_pix_fmt(layout.pixelFormat.c_str()) == AV_PIX_FMT_NONE) {
        error = "--raw: FFmpeg has no pixel format \"" + layout.pixelFormat + "\"";
        return std::nullopt;
    }
    return layout;
}

std::unique_ptr<MediaFile> MediaFile::Open(const std::string& path,
                                           const std::optional<RawVideoLayout>& raw,
                                           std::string& error) {
    std::unique_ptr<MediaFile> file(new MediaFile);
    file->mPath = path;
    if (!file->OpenStream(raw)) {
        error = file->mError;
        return nullptr;
    }
    return file;
}

MediaFile::~MediaFile() {
    av_packet_free(&mPacket);
    avcodec_free_context(&mCodec);
    avformat_close_input(&mFormat);
}

bool MediaFile::Fail(const std::string& reason) {
    mError = mPath + ": " + reason;
    return false;
}

bool MediaFile::OpenStream(const std::optional<RawVideoLayout>& raw) {
    if (const std::string problem = CheckReadableFile(mPath); !problem.empty())
        return Fail(problem);

    const AVInputFormat* inputFormat = nullptr;
    AVDictionary* options = nullptr;
    if (raw) {
        inputFormat = av_find_input_format("rawvideo");
        const std::string size = std::to_string(raw->width) + "x" + std::to_string(raw->height);
        const std::string rate =
            std::to_string(raw->frameRate.num) + "/" + std::to_string(raw->frameRate.den);
        av_dict_set(&options, "video_size", size.c_str(), 0);
        av_dict_set(&options, "pixel_format", raw->pixelFormat.c_str(), 0);
        av_dict_set(&options, "framerate", rate.c_str(), 0);
    }
    const int opened = avformat_open_input(&mFormat, mPath.c_str(), inputFormat, &options);
    av_dict_free(&options);
    if (opened < 0)
        return Fail("not a media file FFmpeg can read (" + FFmpegErrorText(opened) + ")");
    if (const int found = avformat_find_stream_info(mFormat, nullptr); found < 0)
        return Fail("cannot read its streams (" + FFmpegErrorText(found) + ")");

    const AVCodec* decoder = nullptr;
    mStreamIndex = av_find_best_stream(mFormat, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (mStreamIndex == AVERROR_STREAM_NOT_FOUND) return Fail("has no video stream");
    if (mStreamIndex < 0 || !decoder) {
        const AVCodecParameters* parameters =
            mStreamIndex >= 0 ? mFormat->streams[mStreamIndex]->codecpar : nullptr;
        const std::string name = parameters ? avcodec_get_name(parameters->codec_id) : "unknown";
        return Fail("FFmpeg has no decoder for its video codec (" + name + ")");
    }
    AVStream* stream = mFormat->streams[mStreamIndex];
    if (stream->codecpar->width <= 0 || stream->codecpar->height <= 0)
        return Fail("its video stream has no picture size");

    mCodec = avcodec_alloc_context3(decoder);
    mPacket = av_packet_alloc();
    if (!mCodec || !mPacket) return Fail("out of memory");
    avcodec_parameters_to_context(mCodec, stream->codecpar);
    mCodec->thread_count = 0;
    if (const int result = avcodec_open2(mCodec, decoder, nullptr); result < 0)
        return Fail(std::string("cannot open the ") + decoder->name + " decoder (" +
                    FFmpegErrorText(result) + ")");

    if (raw)
        mFrameRate = raw->frameRate;
    else if (IsUsableRate(stream->avg_frame_rate))
        mFrameRate = stream->avg_frame_rate;
    else if (IsUsableRate(stream->r_frame_rate))
        mFrameRate = stream->r_frame_rate;
    else
        mFrameRate = kDefaultFrameRate;
    return true;
}

int MediaFile::Width() const {
    return mFormat->streams[mStreamIndex]->codecpar->width;
}

int MediaFile::Height() const {
    return mFormat->streams[mStreamIndex]->codecpar->height;
}

AVRational MediaFile::TimeBase() const {
    return mFormat->streams[mStreamIndex]->time_base;
}

std::int64_t MediaFile::StartTimestamp() const {
    return mFormat->streams[mStreamIndex]->start_time;
}

std::optional<double> MediaFile::Duration() const {
    const AVStream* stream = mFormat->streams[mStreamIndex];
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    if (mFormat->duration != AV_NOPTS_VALUE && mFormat->duration > 0)
        return static_cast<double>(mFormat->duration) / AV_TIME_BASE;
    return std::nullopt;
}

bool MediaFile::Seek(std::int64_t timestamp) {
    int result = avformat_seek_file(mFormat, mStreamIndex, INT64_MIN, timestamp, timestamp, 0);
    if (result < 0)
        result = avformat_seek_file(mFormat, mStreamIndex, INT64_MIN, timestamp, INT64_MAX, 0);
    if (result < 0) return false;
    Restart();
    return true;
}

bool MediaFile::Rewind() {
    // Formats whose timestamps may jump (transport and program streams)
    // find their first picture by bytes; the others by timestamp.
    const bool byBytes = (mFormat->iformat->flags & AVFMT_TS_DISCONT) &&
                         !(mFormat->iformat->flags & AVFMT_NO_BYTE_SEEK);
    if (!byBytes) {
        const std::int64_t start = StartTimestamp();
        return Seek(start == AV_NOPTS_VALUE ? 0 : start);
    }
    if (avformat_seek_file(mFormat, mStreamIndex, 0, 0, 0, AVSEEK_FLAG_BYTE) < 0) return false;
    Restart();
    return true;
}

void MediaFile::Restart() {
    avcodec_flush_buffers(mCodec);
    mInputEnded = false;
    mDecodeErrors = 0;
    mSought = true;
    // No picture since: an end now says nothing of a cut.
    mLastTimestamp = AV_NOPTS_VALUE;
}

bool MediaFile::FeedDecoder() {
    for (;;) {
        const int result = av_read_frame(mFormat, mPacket);
        if (result == AVERROR_EOF) return false;
        if (result < 0) {
            mReadFailed = true;
            Fail("read error after " + std::to_string(mFramesDecoded) + " pictures (" +
                 FFmpegErrorText(result) + ")");
            return false;
        }
        const bool ours = mPacket->stream_index == mStreamIndex;
        const int sent = ours ? avcodec_send_packet(mCodec, mPacket) : 0;
        av_packet_unref(mPacket);
        if (!ours) continue;
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            ++mDecodeErrors;
            continue;
        }
        return true;
    }
}

std::string MediaFile::Shortfall() const {
    const AVStream* stream = mFormat->streams[mStreamIndex];
    if (stream->nb_frames > 0 && !mSought) {
        if (mFramesDecoded >= stream->nb_frames) return {};
        return "ends after " + std::to_string(mFramesDecoded) + " of its " +
               std::to_string(stream->nb_frames) + " pictures (the file is cut short)";
    }
    if (stream->duration == AV_NOPTS_VALUE || mLastTimestamp == AV_NOPTS_VALUE) return {};
    const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    const std::int64_t frameTicks = av_rescale_q(1, av_inv_q(mFrameRate), stream->time_base);
    if (mLastTimestamp + kShortfallFrames * frameTicks >= start + stream->duration) return {};
    return "ends after " + std::to_string(mFramesDecoded) +
           " pictures, before its stated duration (the file is cut short)";
}

ReadStatus MediaFile::Read(FramePtr& frame) {
    if (!frame) frame = MakeFrame();
    for (;;) {
        const int received = avcodec_receive_frame(mCodec, frame.get());
        if (received == 0) {
            ++mFramesDecoded;
            mLastTimestamp = frame->best_effort_timestamp;
            mDecodeErrors = 0;
            return ReadStatus::kFrame;
        }
        if (received == AVERROR_EOF) {
            if (mReadFailed) return ReadStatus::kError;
            if (mFramesDecoded == 0) {
                Fail("no picture could be decoded");
                return ReadStatus::kError;
            }
            if (const std::string shortfall = Shortfall(); !shortfall.empty()) {
                Fail(shortfall);
                return ReadStatus::kError;
            }
            return ReadStatus::kEnd;
        }
        if (received != AVERROR(EAGAIN)) ++mDecodeErrors;
        if (mDecodeErrors > kMaxConsecutiveDecodeErrors) {
            Fail("its pictures cannot be decoded");
            return ReadStatus::kError;
        }
        if (mInputEnded) {
            if (received == AVERROR(EAGAIN)) return ReadStatus::kEnd;
            continue;
        }
        if (!FeedDecoder()) {
            mInputEnded = true;
            avcodec_send_packet(mCodec, nullptr);
        }
    }
}

}  // namespace play
