// MediaFile: demuxing and decoding of a file's video stream with FFmpeg.
#include "MediaFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/pixdesc.h>
}

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "DisplayMatrix.h"

namespace play {
namespace {

// A stream whose packets all fail to decode gives up after this many in a row.
constexpr long long kMaxConsecutiveDecodeErrors = 64;
// Stands in when the stream states no usable rate, so that mFrameRate can be inverted and divided
// by in FrameTicks and LastPictureEnd.
constexpr AVRational kDefaultFrameRate{25, 1};
// A stream whose last picture starts this many pictures before the stated
// end is cut short.
constexpr std::int64_t kShortfallFrames = 2;
// image2 looks for the first picture of a sequence among this many numbers.
constexpr int kSequenceStartRange = 5;
// How far the packets after a seek are read ahead for one that carries its
// own presentation time: packets, and their bytes.
constexpr std::size_t kRetimePackets = 512;
// 16 MiB. The sum is tested before a packet is read, so the last one may carry it past this.
constexpr std::int64_t kRetimeBytes = 16 << 20;
// Bytes looked at to name a file's format when FFmpeg cannot open it.
constexpr int kProbeBytes = 4096;

// FFmpeg gives an unknown rate as a zero numerator or denominator; both must be positive because
// the rate is also used inverted.
bool IsUsableRate(AVRational rate) {
    return rate.num > 0 && rate.den > 0;
}

}  // namespace

std::string CheckReadableFile(const std::string& path, std::chrono::milliseconds fifoWait,
                              int* fifo) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return "is a directory";
    if (access(path.c_str(), R_OK) != 0) return std::strerror(errno);
    // The size is tested for regular files alone, as a FIFO or a device can report 0 and still
    // have data to give.
    if (S_ISREG(info.st_mode) && info.st_size == 0) return "is empty";
    if (!S_ISFIFO(info.st_mode)) return {};
    // Without O_NONBLOCK this open would itself wait for a writer, beyond the reach of fifoWait.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return std::strerror(errno);
    pollfd wait{descriptor, POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(fifoWait.count()));
    // Zero is a timeout and a negative result a failed poll; a result without POLLIN is, for
    // example, a writer that hung up without leaving data.
    if (ready <= 0 || !(wait.revents & POLLIN)) {
        close(descriptor);
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", std::chrono::duration<double>(fifoWait).count());
        return std::string("a FIFO that gave no data within ") + limit + " s (no writer)";
    }
    // Non-blocking mode was needed for the open and the poll. Left on, a later read that outran
    // the writer would fail with EAGAIN instead of waiting.
    if (!fifo || fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(descriptor);
        return {};
    }
    *fifo = descriptor;
    return {};
}

namespace {

// The first file of a sequence pattern that exists, or the first name
// tried when none does.
std::string FirstSequenceFile(const std::string& pattern, bool& found) {
    std::vector<char> name(pattern.size() + 32);
    std::string first;
    // Numbers 0 to 4 are tried: "shot%02d.png" is looked for as shot00.png up to shot04.png.
    for (int number = 0; number < kSequenceStartRange; ++number) {
        if (av_get_frame_filename2(name.data(), static_cast<int>(name.size()), pattern.c_str(),
                                   number, 0) < 0)
            break;
        // Kept for the error message, which names the first file tried when none is found.
        if (first.empty()) first = name.data();
        if (access(name.data(), F_OK) == 0) {
            found = true;
            return name.data();
        }
    }
    found = false;
    return first;
}

// FFmpeg's name of the format the file's first bytes say it is, when they
// say so more surely than a file name would; else empty.
std::string RecognisedFormat(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {};
    // FFmpeg's probing may read past the data, so zeroed padding follows it; the count handed over
    // leaves the padding out.
    std::vector<unsigned char> bytes(kProbeBytes + AVPROBE_PADDING_SIZE, 0);
    const std::size_t count = std::fread(bytes.data(), 1, kProbeBytes, file);
    std::fclose(file);
    AVProbeData probe{path.c_str(), bytes.data(), static_cast<int>(count), nullptr};
    int score = 0;
    const AVInputFormat* format = av_probe_input_format3(&probe, 1, &score);
    // AVPROBE_SCORE_EXTENSION is what a matching file name extension alone scores. The path is
    // part of the probe, so a score must be above that to show that the bytes themselves were
    // recognised.
    return format && score > AVPROBE_SCORE_EXTENSION ? format->long_name : std::string();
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

std::string ClockText(double seconds) {
    // A hostile file's timestamps can be any size: times past this are shown as it.
    constexpr double kLongestShown = 1e12;
    // Must come before the rounding, as llround has no defined result for a NaN or an infinity.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    seconds = std::min(seconds, kLongestShown);
    // Rounding once, to tenths, lets the carry reach the seconds and minutes: 59.96 becomes 600
    // tenths and prints as 00:01:00.0, not as 60 seconds.
    const long long tenths = std::llround(seconds * 10);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%lld", tenths / 36000, tenths / 600 % 60,
                  tenths / 10 % 60, tenths % 10);
    return text;
}

// Walks the name from one "%" to the next, stepping over "%%" and counting number fields. Anything
// else after a "%" rejects the name at once, and so does a second field at the end: "a%d_%d"
// counts two.
bool IsSequencePattern(const std::string& path) {
    int fields = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') continue;
        if (i + 1 < path.size() && path[i + 1] == '%') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < path.size() && path[j] >= '0' && path[j] <= '9') ++j;
        // j stands on the character after the digits, so j - i - 1 is their number: "%04d" has two
        // and passes, "%123d" has three and does not.
        if (j >= path.size() || path[j] != 'd' || j - i - 1 > 2) return false;
        ++fields;
        i = j;
    }
    return fields == 1;
}

// A file that fails half-way is destroyed on return, and the destructor frees whatever had been
// opened; the error text is copied out first.
std::unique_ptr<MediaFile> MediaFile::Open(const std::string& path, std::string& error) {
    std::unique_ptr<MediaFile> file(new MediaFile);
    file->mPath = path;
    if (!file->OpenStream()) {
        error = file->mError;
        return nullptr;
    }
    return file;
}

// Runs on half-opened files too, which works because FFmpeg's free functions accept null pointers.
// The FIFO is closed last, after the input that reads from it.
MediaFile::~MediaFile() {
    av_packet_free(&mPacket);
    avcodec_free_context(&mCodec);
    avformat_close_input(&mFormat);
    if (mFifo >= 0) close(mFifo);
}

// Returns false so that the opening steps can report and leave in one statement. A later call
// replaces the text of an earlier one.
bool MediaFile::Fail(const std::string& reason) {
    mError = mPath + ": " + reason;
    return false;
}

bool MediaFile::OpenInput() {
    // An existing file wins over the pattern reading, so a file really named "take%d.mov" opens as
    // itself.
    const bool sequence = access(mPath.c_str(), F_OK) != 0 && IsSequencePattern(mPath);
    bool found = true;
    const std::string first = sequence ? FirstSequenceFile(mPath, found) : mPath;
    if (!found) return Fail("no file of the sequence exists (the first tried is " + first + ")");
    // A sequence passes no place for a descriptor, because its pictures are opened by name; a
    // single FIFO must be read through the very descriptor that was tested here.
    if (const std::string problem =
            CheckReadableFile(first, kFifoWait, sequence ? nullptr : &mFifo);
        !problem.empty())
        return Fail(sequence ? first + " " + problem : problem);

    // Only local files, whatever the name looks like: "file:" keeps FFmpeg
    // from reading a protocol out of it, the list from opening any other.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", mFifo >= 0 ? "pipe" : "file", 0);
    const AVInputFormat* input = nullptr;
    if (sequence) {
        input = av_find_input_format("image2");
        av_dict_set(&options, "pattern_type", "sequence", 0);
    }
    const std::string url = mFifo >= 0 ? "pipe:" + std::to_string(mFifo) : "file:" + mPath;
    // On failure FFmpeg frees the context and sets mFormat to null, so the destructor has nothing
    // left to close. The options it did not use stay in the dictionary, which is freed either way.
    const int opened = avformat_open_input(&mFormat, url.c_str(), input, &options);
    av_dict_free(&options);
    if (opened >= 0) return true;
    // A FIFO is not probed: reading its first bytes again would mean opening it again, and those
    // bytes may already be consumed.
    if (const std::string format = mFifo >= 0 ? std::string() : RecognisedFormat(first);
        !format.empty())
        return Fail("cut short or damaged before its first picture: FFmpeg knows it as " + format +
                    " but cannot read it (" + FFmpegErrorText(opened) + ")");
    return Fail("not a media file FFmpeg can read (" + FFmpegErrorText(opened) + ")");
}

bool MediaFile::OpenDecoder() {
    AVStream* stream = mFormat->streams[mStreamIndex];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    // FFmpeg's own VP9 decoder drops the alpha that WebM carries beside the
    // pictures; libvpx's keeps it.
    const AVDictionaryEntry* alpha = av_dict_get(stream->metadata, "alpha_mode", nullptr, 0);
    if (stream->codecpar->codec_id == AV_CODEC_ID_VP9 && alpha &&
        std::strcmp(alpha->value, "1") == 0)
        if (const AVCodec* withAlpha = avcodec_find_decoder_by_name("libvpx-vp9"))
            decoder = withAlpha;
    if (!decoder)
        return Fail(std::string("FFmpeg has no decoder for its video codec (") +
                    avcodec_get_name(stream->codecpar->codec_id) + ")");
    // Both are members from the start, so the failure returns below can leave them to the
    // destructor.
    mCodec = avcodec_alloc_context3(decoder);
    mPacket = av_packet_alloc();
    if (!mCodec || !mPacket) return Fail("out of memory");
    avcodec_parameters_to_context(mCodec, stream->codecpar);
    // Zero lets FFmpeg choose the number of threads. With several, pictures can come out some
    // packets late, which Read allows for by draining at the end.
    mCodec->thread_count = 0;
    // Makes the decoder check embedded checksums and the bitstream, so that more damage shows as
    // errors or frame flags, which Read counts.
    mCodec->err_recognition |= AV_EF_CRCCHECK | AV_EF_BITSTREAM;
    if (const int result = avcodec_open2(mCodec, decoder, nullptr); result < 0)
        return Fail(std::string("cannot open the ") + decoder->name + " decoder (" +
                    FFmpegErrorText(result) + ")");
    return true;
}

void MediaFile::ReadDisplayMatrix() {
    const AVStream* stream = mFormat->streams[mStreamIndex];
    std::size_t size = 0;
    const std::uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    std::array<std::int32_t, 9> matrix;
    // A missing or short matrix (nine 32-bit values, 36 bytes) leaves the defaults: no turn and no
    // mirroring.
    if (!data || size < sizeof matrix) return;
    std::memcpy(matrix.data(), data, sizeof matrix);
    const DisplayTurn turn = DisplayTurnOf(matrix);
    mClockwise = turn.clockwise;
    mMirrored = turn.mirrored;
}

// The order matters: stream details are read before the best stream is chosen, and mStreamIndex
// must be set before OpenDecoder and ReadDisplayMatrix, which index the streams with it.
bool MediaFile::OpenStream() {
    if (!OpenInput()) return false;
    if (const int found = avformat_find_stream_info(mFormat, nullptr); found < 0)
        return Fail("cannot read its streams (" + FFmpegErrorText(found) + ")");
    // The two -1 values ask for no particular stream and no related one, leaving the choice to
    // FFmpeg.
    mStreamIndex = av_find_best_stream(mFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (mStreamIndex < 0) return Fail("has no video stream");
    for (unsigned i = 0; i < mFormat->nb_streams; ++i)
        if (mFormat->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++mAudioStreams;
    AVStream* stream = mFormat->streams[mStreamIndex];
    if (!OpenDecoder()) return false;
    if (stream->codecpar->width <= 0 || stream->codecpar->height <= 0)
        return Fail("its video stream has no picture size (its pictures are damaged or missing)");
    ReadDisplayMatrix();
    if (IsUsableRate(stream->avg_frame_rate))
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
    // Stream durations count in the stream's time base: 90000 ticks of 1/30000 s are 3 s. The
    // container's below counts in AV_TIME_BASE units, microseconds.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    if (mFormat->duration != AV_NOPTS_VALUE && mFormat->duration > 0)
        return static_cast<double>(mFormat->duration) / AV_TIME_BASE;
    return std::nullopt;
}

bool MediaFile::Seek(std::int64_t timestamp) {
    // With timestamp as the upper bound the demuxer may not land after it. If that fails, as it
    // can before the first key picture, the second try lifts the bound.
    int result = avformat_seek_file(mFormat, mStreamIndex, INT64_MIN, timestamp, timestamp, 0);
    if (result < 0)
        result = avformat_seek_file(mFormat, mStreamIndex, INT64_MIN, timestamp, INT64_MAX, 0);
    if (result < 0) return false;
    // Called once the demuxer has moved; a failed seek returns before this and leaves the decoder
    // and the packets read ahead as they were.
    Restart();
    return true;
}

bool MediaFile::Rewind() {
    // Formats whose timestamps may jump (transport and program streams)
    // find their first picture by bytes; the others by timestamp.
    const bool byBytes = (mFormat->iformat->flags & AVFMT_TS_DISCONT) &&
                         !(mFormat->iformat->flags & AVFMT_NO_BYTE_SEEK);
    if (!byBytes) {
        // A stream with no known start is sought at 0; AV_NOPTS_VALUE itself is a marker, not a
        // time.
        const std::int64_t start = StartTimestamp();
        return Seek(start == AV_NOPTS_VALUE ? 0 : start);
    }
    if (avformat_seek_file(mFormat, mStreamIndex, 0, 0, 0, AVSEEK_FLAG_BYTE) < 0) return false;
    Restart();
    return true;
}

void MediaFile::Restart() {
    // Besides dropping held pictures, this lets a decoder that was told of the end of its input
    // accept packets again. The counts of decoded, damaged and skipped pictures run on across
    // seeks.
    avcodec_flush_buffers(mCodec);
    mInputEnded = false;
    mReachedEnd = false;
    mConsecutiveErrors = 0;
    mSought = true;
    // No picture since: an end now says nothing of a cut.
    mLastTimestamp = AV_NOPTS_VALUE;
    mAhead.clear();
    mAheadResult.reset();
    mRetimeAfterSeek = true;
}

std::string MediaFile::Details() const {
    const AVCodecParameters* parameters = mFormat->streams[mStreamIndex]->codecpar;
    // Reads for example "h264 High, 2 audio streams not played".
    std::string text = mCodec->codec->name;
    if (const char* profile = avcodec_profile_name(parameters->codec_id, parameters->profile))
        text += std::string(" ") + profile;
    if (mAudioStreams > 0)
        text += ", " + std::to_string(mAudioStreams) +
                (mAudioStreams == 1 ? " audio stream" : " audio streams") + " not played";
    return text;
}

// Passes over packets the decoder refuses, counting them, until one goes in. The end of input and
// a read error both give false, so that Read drains the decoder in either case; mReadError tells
// them apart later.
bool MediaFile::FeedDecoder() {
    for (;;) {
        const int result = NextPacket(mPacket);
        if (result == AVERROR_EOF) return false;
        if (result < 0) {
            mReadError = "read error at " + LastPictureEnd() + " (" + FFmpegErrorText(result) + ")";
            return false;
        }
        if (mPacket->flags & AV_PKT_FLAG_CORRUPT) ++mDamagedPictures;
        const int sent = avcodec_send_packet(mCodec, mPacket);
        // The decoder keeps its own reference to the data, so the packet can be emptied and used
        // again at once.
        av_packet_unref(mPacket);
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            ++mSkippedPackets;
            ++mConsecutiveErrors;
            continue;
        }
        return true;
    }
}

int MediaFile::ReadStreamPacket(AVPacket* packet) {
    for (;;) {
        const int result = av_read_frame(mFormat, packet);
        // The result is tested first, since a failed read leaves no packet whose stream could be
        // compared.
        if (result < 0 || packet->stream_index == mStreamIndex) return result;
        av_packet_unref(packet);
    }
}

int MediaFile::NextPacket(AVPacket* packet) {
    // Must come before the queue is looked at, because it fills the queue and may set
    // mAheadResult.
    if (mRetimeAfterSeek) RetimeAfterSeek();
    if (!mAhead.empty()) {
        av_packet_move_ref(packet, mAhead.front().get());
        mAhead.pop_front();
        return 0;
    }
    // The stored end or error is handed out once, after the packets read before it; a later call
    // goes to the demuxer again.
    if (mAheadResult) return *std::exchange(mAheadResult, std::nullopt);
    return ReadStreamPacket(packet);
}

void MediaFile::RetimeAfterSeek() {
    // Cleared first, so that each way out of here leaves the reading ahead done once per seek.
    mRetimeAfterSeek = false;
    std::int64_t bytes = 0;
    // If either limit is reached without a match, the packets stay queued with the times the
    // demuxer gave them.
    while (mAhead.size() < kRetimePackets && bytes < kRetimeBytes) {
        PacketPtr packet(av_packet_alloc());
        if (!packet) return;
        if (const int result = ReadStreamPacket(packet.get()); result < 0) {
            // Kept for NextPacket, which must deliver the packets already queued before it reports
            // this.
            mAheadResult = result;
            return;
        }
        bytes += packet->size;
        const bool ownTime = packet->pts != AV_NOPTS_VALUE;
        mAhead.push_back(std::move(packet));
        // The first packet may be the piece of a picture, with the next
        // picture's time; times are guessed only when the packet after it has
        // none, and meet the stream's clock again at the next that has one.
        if (ownTime && mAhead.size() == 2) return;
        // The first packet's own time ends nothing, the queue's size then being 1. From the third
        // on, the packets between have guessed times that can be corrected.
        if (ownTime && mAhead.size() > 2) return ShiftGuessedTimes();
    }
}

// Extends the second to last packet's decoding time by one picture and compares that with the last
// packet's. With 6000 and a duration of 3000 the guess is 9000; if the last says 12000, the
// earlier packets move by 3000. The caller makes sure that at least three are queued.
void MediaFile::ShiftGuessedTimes() {
    const AVPacket& last = *mAhead.back();
    const AVPacket& before = *mAhead[mAhead.size() - 2];
    // Without both decoding times the error cannot be measured, and the guesses stay.
    if (last.dts == AV_NOPTS_VALUE || before.dts == AV_NOPTS_VALUE) return;
    const std::int64_t guessed =
        before.dts + (before.duration > 0 ? before.duration : FrameTicks());
    const std::int64_t shift = last.dts - guessed;
    if (shift == 0) return;
    // Stops short of the last packet, whose time is its own and the one the others are fitted to.
    for (std::size_t i = 0; i + 1 < mAhead.size(); ++i) {
        AVPacket& packet = *mAhead[i];
        // A missing time must stay missing: adding to AV_NOPTS_VALUE would turn the marker into a
        // number that passes for a time.
        if (packet.pts != AV_NOPTS_VALUE) packet.pts += shift;
        if (packet.dts != AV_NOPTS_VALUE) packet.dts += shift;
    }
}

void MediaFile::PacketFree::operator()(AVPacket* packet) const {
    av_packet_free(&packet);
}

// One picture at 25/1 in a time base of 1/90000 is 3600 ticks. The result is rounded to whole
// ticks.
std::int64_t MediaFile::FrameTicks() const {
    return av_rescale_q(1, av_inv_q(mFrameRate), mFormat->streams[mStreamIndex]->time_base);
}

std::string MediaFile::LastPictureEnd() const {
    const AVStream* stream = mFormat->streams[mStreamIndex];
    // No picture yet, or none since a seek, shows as 00:00:00.0.
    if (mLastTimestamp == AV_NOPTS_VALUE) return ClockText(0);
    const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    // One picture's length is added because the timestamp marks where the last picture starts, and
    // the text is to say where it ends.
    return ClockText((mLastTimestamp - start) * av_q2d(stream->time_base) + 1 / av_q2d(mFrameRate));
}

std::string MediaFile::Shortfall() const {
    const AVStream* stream = mFormat->streams[mStreamIndex];
    // The picture count is the surer test but holds for an unbroken run from the start; after a
    // seek the duration is compared instead. Of 100 stated pictures, 98 decoded and 2 skipped are
    // complete, while 97 and 2 are short.
    if (stream->nb_frames > 0 && !mSought) {
        // Skipped pictures are counted apart; they do not make it short.
        if (mFramesDecoded + mSkippedPackets >= stream->nb_frames) return {};
        return "cut short at " + LastPictureEnd() + " (picture " + std::to_string(mFramesDecoded) +
               " of " + std::to_string(stream->nb_frames) + ")";
    }
    if (stream->duration == AV_NOPTS_VALUE || mLastTimestamp == AV_NOPTS_VALUE) return {};
    const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    const std::int64_t frameTicks = FrameTicks();
    // At 3600 ticks per picture, start 0 and duration 360000, a last picture at 352800 still
    // passes (352800 + 7200 = 360000); one at 349200 is reported as cut short.
    if (mLastTimestamp + kShortfallFrames * frameTicks >= start + stream->duration) return {};
    return "cut short at " + LastPictureEnd() + " (of " +
           ClockText(stream->duration * av_q2d(stream->time_base)) + ")";
}

std::string MediaFile::DamageSummary() const {
    std::vector<std::string> parts;
    if (mDamagedPictures > 0)
        parts.push_back(std::to_string(mDamagedPictures) +
                        (mDamagedPictures == 1 ? " picture damaged" : " pictures damaged"));
    if (mSkippedPackets > 0)
        parts.push_back(std::to_string(mSkippedPackets) +
                        (mSkippedPackets == 1 ? " picture skipped" : " pictures skipped"));
    // A read error already says where the stream broke off, so it takes the place of the
    // shortfall.
    if (!mReadError.empty())
        parts.push_back(mReadError);
    else if (const std::string shortfall = mReachedEnd ? Shortfall() : std::string();
             !shortfall.empty())
        parts.push_back(shortfall);
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

// Asks the decoder for a picture first and feeds it when it has none, since one packet may yield
// no picture or several. Once the input ends the decoder is drained, and its remaining pictures
// come out before the end is reported.
ReadStatus MediaFile::Read(FramePtr& frame) {
    if (!frame) frame = MakeFrame();
    for (;;) {
        // FFmpeg empties the frame before filling it, so a caller that passes the same frame again
        // loses its reference to the previous picture.
        const int received = avcodec_receive_frame(mCodec, frame.get());
        if (received == 0) {
            ++mFramesDecoded;
            mLastTimestamp = frame->best_effort_timestamp;
            mConsecutiveErrors = 0;
            if ((frame->flags & AV_FRAME_FLAG_CORRUPT) || frame->decode_error_flags)
                ++mDamagedPictures;
            frame->sample_aspect_ratio =
                av_guess_sample_aspect_ratio(mFormat, mFormat->streams[mStreamIndex], frame.get());
            return ReadStatus::kFrame;
        }
        // The decoder answers so after it was told of the end of input and has handed out its last
        // picture. An end counts as an error when no picture was decoded since the file was
        // opened, seeks included.
        if (received == AVERROR_EOF) {
            mReachedEnd = true;
            if (mFramesDecoded > 0) return ReadStatus::kEnd;
            if (!mReadError.empty())
                Fail(mReadError + " before its first picture");
            else if (mSkippedPackets > 0)
                Fail("no picture could be decoded (its pictures are damaged)");
            else
                Fail("cut short before its first picture");
            return ReadStatus::kError;
        }
        if (received != AVERROR(EAGAIN)) {
            ++mSkippedPackets;
            ++mConsecutiveErrors;
        }
        // Applies until the first picture is decoded; after that, failing packets are counted but
        // do not end the reading by themselves.
        if (mConsecutiveErrors > kMaxConsecutiveDecodeErrors && mFramesDecoded == 0) {
            Fail("no picture could be decoded (its pictures are damaged)");
            return ReadStatus::kError;
        }
        if (mInputEnded) {
            // With the input ended, other errors are passed over to reach the pictures behind
            // them. A decoder that still asks for input has nothing left to give, and waiting for
            // its end of file would loop for ever.
            if (received != AVERROR(EAGAIN)) continue;
            mReachedEnd = true;
            if (mFramesDecoded > 0) return ReadStatus::kEnd;
            Fail("cut short before its first picture");
            return ReadStatus::kError;
        }
        if (!FeedDecoder()) {
            mInputEnded = true;
            // The null packet starts the draining: the decoder releases pictures it held back for
            // reordering or threading, then reports the end. mInputEnded keeps packets from being
            // fed after it until Restart.
            avcodec_send_packet(mCodec, nullptr);
        }
    }
}

}  // namespace play
