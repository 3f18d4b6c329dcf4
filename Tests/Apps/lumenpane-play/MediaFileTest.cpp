// Tests of decoding real files made with the ffmpeg tool: formats, field
// order, files that break off or are damaged, display matrices, pixel
// aspect from the container, alpha, image sequences and FIFOs.
#include "MediaFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "FfmpegClips.h"
#include "PictureFormat.h"

namespace play {
namespace {

using playtest::RunFfmpeg;

// Reads from wherever the file stands until a read gives something other than a picture, and
// leaves that status in last, so callers can tell a normal end from an error. Pictures read before
// the call are not counted, which is why some callers add 1.
int CountPictures(MediaFile& file, ReadStatus& last) {
    FramePtr frame;
    int count = 0;
    while ((last = file.Read(frame)) == ReadStatus::kFrame) ++count;
    return count;
}

class MediaFileTest : public testing::Test {
protected:
    playtest::ScratchFolder mFolder{"media"};
};

TEST_F(MediaFileTest, DecodesProgressiveAndInterlacedMpeg2) {
    const struct {
        const char* name;
        bool interlaced;
        const char* pixelFormat;
        AVPixelFormat decoded;
        qrvmediatypes::FieldType fieldType;
    } kCases[] = {
        {"progressive 4:2:0", false, "yuv420p", AV_PIX_FMT_YUV420P,
         qrvmediatypes::kFieldType_Progressive},
        {"interlaced 4:2:2", true, "yuv422p", AV_PIX_FMT_YUV422P,
         qrvmediatypes::kFieldType_UpperFieldFirst},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.name);
        // The pixel format names the file, so the two cases write different clips.
        const std::string path = mFolder.File(std::string(testCase.pixelFormat) + ".mpg");
        ASSERT_TRUE(RunFfmpeg(
            playtest::Mpeg2Arguments("352x288", testCase.pixelFormat, 12, testCase.interlaced),
            path));
        std::string error;
        auto file = MediaFile::Open(path, error);
        ASSERT_TRUE(file) << error;
        EXPECT_EQ(file->Width(), 352);
        EXPECT_EQ(file->Height(), 288);
        // Integer division, so the check holds however the rate is written: 25/1 and 50/2 both
        // give 25.
        EXPECT_EQ(file->FrameRate().num / file->FrameRate().den, 25);
        FramePtr frame;
        ASSERT_EQ(file->Read(frame), ReadStatus::kFrame);
        const PictureDescription picture = DescribePicture(*frame);
        EXPECT_EQ(picture.format, testCase.decoded);
        EXPECT_EQ(picture.fieldType, testCase.fieldType);
        EXPECT_EQ(picture.matrix, Matrix::kBT601);
        ReadStatus last = ReadStatus::kFrame;
        // The picture read above to be described is the added 1; the remaining 11 are counted
        // here.
        EXPECT_EQ(CountPictures(*file, last) + 1, 12);
        EXPECT_EQ(last, ReadStatus::kEnd);
    }
}

// Each clip is 4 seconds at 25 pictures a second, so 100 pictures. The same steps run on three
// containers, as they index and time their pictures differently.
TEST_F(MediaFileTest, SeeksAndRewindsThenPlaysToAnEndThatIsNoCut) {
    for (const char* name : {"numbered.mp4", "numbered.ts", "numbered.mkv"}) {
        SCOPED_TRACE(name);
        const std::string path = mFolder.File(name);
        ASSERT_TRUE(RunFfmpeg(playtest::NumberedClipArguments(25, 4, 12), path));
        std::string error;
        auto file = MediaFile::Open(path, error);
        ASSERT_TRUE(file) << error;
        ASSERT_TRUE(file->Duration());
        EXPECT_NEAR(*file->Duration(), 4.0, 0.05);
        FramePtr first;
        ASSERT_EQ(file->Read(first), ReadStatus::kFrame);
        // The target is measured from the first picture's own timestamp, since a stream's clock
        // need not begin at zero; transport streams often start later.
        const std::int64_t start = first->best_effort_timestamp;
        const AVRational timeBase = file->TimeBase();
        // Turns 2 seconds into ticks of the stream's time base: with 1/90000 that is 180000 ticks.
        // The tolerance below is half a second in the same ticks, 45000.
        const std::int64_t middle = start + av_rescale_q(2, {1, 1}, timeBase);
        ASSERT_TRUE(file->Seek(middle));
        FramePtr frame;
        ASSERT_EQ(file->Read(frame), ReadStatus::kFrame);
        // A key picture near the target: the transport stream's lands after it.
        EXPECT_LE(std::abs(frame->best_effort_timestamp - middle),
                  av_rescale_q(1, {1, 2}, timeBase));
        // Far fewer pictures than the stream states are left: the end is no
        // cut.
        ReadStatus last = ReadStatus::kFrame;
        EXPECT_LT(CountPictures(*file, last), 100);
        EXPECT_EQ(last, ReadStatus::kEnd) << file->ErrorText();
        // Rewinding has to work after the end was reached: the first picture must carry the same
        // timestamp as before, and all 100 must come again, one read here and 99 counted.
        ASSERT_TRUE(file->Rewind());
        ASSERT_EQ(file->Read(frame), ReadStatus::kFrame);
        EXPECT_EQ(frame->best_effort_timestamp, start);
        EXPECT_EQ(CountPictures(*file, last) + 1, 100);
        EXPECT_EQ(last, ReadStatus::kEnd) << file->ErrorText();
    }
}

// A file that stops early still ends with kEnd, not with an error; the place of the cut is told
// only by DamageSummary.
TEST_F(MediaFileTest, AFileThatBreaksOffShowsWhatItHasThenSaysWhere) {
    const std::string cut = mFolder.File("cut.mp4");
    ASSERT_TRUE(playtest::MakeCutShortMp4(mFolder.File("whole.mp4"), cut));
    std::string error;
    auto file = MediaFile::Open(cut, error);
    ASSERT_TRUE(file) << error;
    ReadStatus last = ReadStatus::kFrame;
    const int shown = CountPictures(*file, last);
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 50);
    EXPECT_EQ(last, ReadStatus::kEnd);
    // The end of the last picture shown, in the stream's clock (25 a second),
    // in tenths.
    const long long tenths = std::llround(shown * 10 / 25.0);
    // With 30 pictures shown, 30 * 10 / 25 gives 12 tenths, so the text sought is "cut short at
    // 00:00:01.2". Fewer than 50 pictures means at most 2.0 seconds, so the minutes and hours can
    // stay fixed at zero.
    char where[48];
    std::snprintf(where, sizeof where, "cut short at 00:00:%02lld.%lld", tenths / 10, tenths % 10);
    EXPECT_NE(file->DamageSummary().find(where), std::string::npos) << file->DamageSummary();
}

TEST_F(MediaFileTest, DamagedPicturesAreSkippedCountedAndTheRestPlays) {
    const std::string whole = mFolder.File("whole.mp4");
    // A key picture at least every 25 pictures lets decoding recover after the damage, so that
    // more than half of the 100 can be expected.
    ASSERT_TRUE(RunFfmpeg(
        "-f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 100 -c:v libx264 -g 25", whole));
    std::string bytes = playtest::ReadBytes(whole);
    // A third of the way from the "mdat" mark to the end of the file. That lies among the coded
    // pictures and well before the index, which comes last, so the file still opens.
    const std::size_t start = bytes.find("mdat") + (bytes.size() - bytes.find("mdat")) / 3;
    // The bytes are overwritten in place. The file keeps its length and the index its offsets, so
    // only the picture data is wrong and nothing is missing.
    for (std::size_t i = 0; i < 2000; ++i) bytes[start + i] = static_cast<char>(i * 131 + 7);
    const std::string damaged = mFolder.File("damaged.mp4");
    playtest::WriteBytes(damaged, bytes);
    std::string error;
    auto file = MediaFile::Open(damaged, error);
    ASSERT_TRUE(file) << error;
    ReadStatus last = ReadStatus::kFrame;
    EXPECT_GT(CountPictures(*file, last), 50);
    EXPECT_EQ(last, ReadStatus::kEnd);
    const std::string summary = file->DamageSummary();
    // Either word will do: a broken picture may be decoded with faults or not come out at all, and
    // which one happens depends on where the bytes fall.
    EXPECT_TRUE(summary.find("damaged") != std::string::npos ||
                summary.find("skipped") != std::string::npos)
        << summary;
    // The file is whole in length, so damage in its middle must not be reported as a cut.
    EXPECT_EQ(summary.find("cut short"), std::string::npos) << summary;
}

TEST_F(MediaFileTest, FilesThatGiveNoPictureSayWhy) {
    const std::string whole = mFolder.File("whole.mp4");
    ASSERT_TRUE(
        RunFfmpeg("-f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 25 -c:v libx264", whole));
    // An MP4 box starts with a four-byte length followed by its type, so the index box begins 4
    // bytes before the "moov" mark; the cut below leaves out its length too.
    const std::string bytes = playtest::ReadBytes(whole);
    // The index comes last: cut before it, the file has no pictures to find.
    playtest::WriteBytes(mFolder.File("noindex.mp4"), bytes.substr(0, bytes.find("moov") - 4));
    // A valid pattern with no numbered file behind it; the error has to name the pattern as the
    // user gave it.
    const std::string pattern = mFolder.File("none%03d.png");
    const struct {
        const char* name;
        std::string path;
        std::string reason;
    } kCases[] = {
        {"cut before its index", mFolder.File("noindex.mp4"),
         "cut short or damaged before its first picture: FFmpeg knows it as QuickTime"},
        {"a sequence with no file", pattern, "no file of the sequence exists"},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.name);
        std::string error;
        EXPECT_FALSE(MediaFile::Open(testCase.path, error));
        // Searching with rfind from position 0 tests for a prefix: the message must begin with the
        // path, a colon and the reason, while further detail may follow.
        EXPECT_EQ(error.rfind(testCase.path + ": " + testCase.reason, 0), 0u) << error;
    }
}

// FFmpeg reads a name beginning with "concat:" as its concat protocol. Open must take it as the
// name of a file on disk.
TEST_F(MediaFileTest, NamesThatLookLikeProtocolsAreFiles) {
    const std::string whole = mFolder.File("concat:clip.mp4");
    ASSERT_TRUE(
        RunFfmpeg("-f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 2 -c:v libx264", whole));
    const std::filesystem::path before = std::filesystem::current_path();
    // Only a bare relative name puts "concat:" at the very start; the full path would hide it
    // behind the folder. Hence the move into the clip's folder.
    std::filesystem::current_path(std::filesystem::path(whole).parent_path());
    std::string error;
    const auto file = MediaFile::Open("concat:clip.mp4", error);
    // Restored before the check, so the rest of the process runs in its old folder whatever Open
    // returned.
    std::filesystem::current_path(before);
    EXPECT_TRUE(file) << error;
}

// A display matrix as the MP4 track header stores it: a, b, u, c, d, v, x,
// y, w, big-endian, 16.16 (w 2.30).
void WriteTrackMatrix(std::string& mp4, const std::array<std::int32_t, 9>& matrix) {
    // Skips the four letters of the type and the 40 bytes that precede the matrix in a version 0
    // track header. A version 1 header has longer times, and the matrix would lie further on.
    const std::size_t at = mp4.find("tkhd") + 4 + 40;
    // Writes the highest byte first: 1.0, which is 0x00010000, becomes 00 01 00 00. The cast to
    // unsigned makes negative entries shift as plain bits, so -1.0 becomes FF FF 00 00.
    for (std::size_t i = 0; i < matrix.size(); ++i)
        for (int byte = 0; byte < 4; ++byte)
            mp4[at + 4 * i + byte] =
                static_cast<char>(static_cast<std::uint32_t>(matrix[i]) >> (24 - 8 * byte));
}

TEST_F(MediaFileTest, DisplayMatrixGivesTheTurnAndTheMirror) {
    const std::string plain = mFolder.File("plain.mp4");
    ASSERT_TRUE(
        RunFfmpeg("-f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 2 -c:v libx264", plain));
    // Both are 1.0 in their own fixed-point form: 16 fraction bits for most entries, 30 for w.
    constexpr std::int32_t kOne = 1 << 16, kW = 1 << 30;
    // With x' = a x + c y and y' = b x + d y, the upright phone's b = 1 and c = -1 give x' = -y
    // and y' = x: what pointed right now points down, a quarter turn clockwise. Changing c to 1
    // flips x' as well, which is the same turn followed by a mirror.
    const struct {
        const char* name;
        std::array<std::int32_t, 9> matrix;
        int clockwise;
        bool mirrored;
    } kCases[] = {
        {"as stored", {kOne, 0, 0, 0, kOne, 0, 0, 0, kW}, 0, false},
        {"a phone held upright", {0, kOne, 0, -kOne, 0, 0, 0, 0, kW}, 90, false},
        {"upside down", {-kOne, 0, 0, 0, -kOne, 0, 0, 0, kW}, 180, false},
        {"the other way up", {0, -kOne, 0, kOne, 0, 0, 0, 0, kW}, 270, false},
        {"mirrored", {-kOne, 0, 0, 0, kOne, 0, 0, 0, kW}, 0, true},
        {"upright and mirrored", {0, kOne, 0, kOne, 0, 0, 0, 0, kW}, 90, true},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.name);
        // Read afresh for each case, so every matrix is written into the untouched header.
        std::string bytes = playtest::ReadBytes(plain);
        WriteTrackMatrix(bytes, testCase.matrix);
        const std::string path = mFolder.File("turned.mp4");
        playtest::WriteBytes(path, bytes);
        std::string error;
        auto file = MediaFile::Open(path, error);
        ASSERT_TRUE(file) << error;
        EXPECT_EQ(file->Clockwise(), testCase.clockwise);
        EXPECT_EQ(file->Mirrored(), testCase.mirrored);
    }
}

TEST_F(MediaFileTest, PicturesCarryTheAspectTheContainerGivesAndNameTheAudio) {
    const std::string coded = mFolder.File("coded.mkv");
    ASSERT_TRUE(
        RunFfmpeg("-f lavfi -i testsrc2=size=720x576:rate=25 -f lavfi -i sine "
                  "-frames:v 3 -c:v mpeg2video -c:a pcm_s16le -shortest",
                  coded));
    // Stream copy keeps the coded 1:1; the container alone says 16:9.
    const std::string path = mFolder.File("container.mkv");
    // The copied stream still states square pixels. A 16:9 display of 720x576 needs pixels of
    // (16/9) / (720/576) = 64/45, the ratio expected below, so the container's word must win over
    // the stream's.
    ASSERT_TRUE(RunFfmpeg("-i '" + coded + "' -c copy -aspect 16:9", path));
    std::string error;
    auto file = MediaFile::Open(path, error);
    ASSERT_TRUE(file) << error;
    FramePtr frame;
    ASSERT_EQ(file->Read(frame), ReadStatus::kFrame);
    EXPECT_EQ(frame->sample_aspect_ratio.num, 64);
    EXPECT_EQ(frame->sample_aspect_ratio.den, 45);
    EXPECT_NE(file->Details().find("1 audio stream not played"), std::string::npos)
        << file->Details();
}

// Without its alpha the same clip would decode as plain AV_PIX_FMT_YUV420P, so the frame's format
// alone shows whether the alpha survived.
TEST_F(MediaFileTest, Vp9AlphaIsDecodedWithItsAlpha) {
    const std::string path = mFolder.File("alpha.webm");
    ASSERT_TRUE(
        RunFfmpeg("-f lavfi -i testsrc2=size=64x48:rate=25,format=yuva420p -frames:v 3 "
                  "-c:v libvpx-vp9 -pix_fmt yuva420p",
                  path));
    std::string error;
    auto file = MediaFile::Open(path, error);
    ASSERT_TRUE(file) << error;
    FramePtr frame;
    ASSERT_EQ(file->Read(frame), ReadStatus::kFrame);
    EXPECT_EQ(frame->format, AV_PIX_FMT_YUVA420P);
}

TEST_F(MediaFileTest, ImageSequencesPlayByPatternAndPatternsAreStrict) {
    for (int number = 1; number <= 3; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "f%03d.png", number);
        ASSERT_TRUE(RunFfmpeg("-f lavfi -i testsrc2=size=32x24 -frames:v 1", mFolder.File(name)));
    }
    std::string error;
    // The pattern itself is opened, not one of the files; the three numbered images then play as
    // one stream of three pictures.
    auto file = MediaFile::Open(mFolder.File("f%03d.png"), error);
    ASSERT_TRUE(file) << error;
    ReadStatus last = ReadStatus::kFrame;
    EXPECT_EQ(CountPictures(*file, last), 3);
    EXPECT_EQ(last, ReadStatus::kEnd);

    // A pattern has exactly one %d, with or without a short width, and %% stands for a plain
    // percent sign. Refused are names with no number, a lone percent sign, other conversions such
    // as %s and %n, two numbers, and a width of three digits.
    const struct {
        const char* path;
        bool pattern;
    } kPatterns[] = {
        {"f%03d.png", true},  {"f%d.png", true},    {"50%%-%2d.png", true},
        {"f.png", false},     {"100%.png", false},  {"f%s.png", false},
        {"%d-%d.png", false}, {"%123d.png", false}, {"%n%d.png", false},
    };
    for (const auto& testCase : kPatterns) {
        SCOPED_TRACE(testCase.path);
        EXPECT_EQ(IsSequencePattern(testCase.path), testCase.pattern);
    }
}

TEST_F(MediaFileTest, AFifoIsWaitedOnForALimitedTime) {
    const std::string fifo = mFolder.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto started = std::chrono::steady_clock::now();
    // Nobody ever writes to this FIFO, so the wait must give up by itself and say so. The 5-second
    // bound is far above the 300 ms asked for, leaving room for a slow machine.
    EXPECT_NE(CheckReadableFile(fifo, std::chrono::milliseconds(300)).find("gave no data within"),
              std::string::npos);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

    // A writer that has gone by the time the file is opened: its data stays
    // readable through the descriptor the wait opened.
    std::thread writer([&] {
        // Opening a FIFO for writing blocks until somebody opens it for reading, so the writer
        // needs a thread of its own while the main one waits.
        const int out = open(fifo.c_str(), O_WRONLY);
        [[maybe_unused]] const ssize_t written = write(out, "x", 1);
        close(out);
    });
    int descriptor = -1;
    // With a descriptor pointer the check hands over the FIFO still open, and the caller then has
    // to close it. Were it closed in between, the unread byte would be lost with the last open
    // end.
    EXPECT_EQ(CheckReadableFile(fifo, std::chrono::seconds(5), &descriptor), "");
    // Joining first makes certain the writer has closed its end, so the byte read below can only
    // come from what the FIFO still holds.
    writer.join();
    ASSERT_GE(descriptor, 0);
    char byte = 0;
    EXPECT_EQ(read(descriptor, &byte, 1), 1);
    EXPECT_EQ(byte, 'x');
    close(descriptor);
}

// A FIFO cannot be seeked and gives each byte once, so bytes used up while checking or probing the
// input must not be lost: all 10 pictures have to arrive.
TEST_F(MediaFileTest, AStreamThroughAFifoPlays) {
    const std::string clip = mFolder.File("clip.mpg");
    ASSERT_TRUE(RunFfmpeg(playtest::Mpeg2Arguments("64x48", "yuv420p", 10, false), clip));
    const std::string bytes = playtest::ReadBytes(clip);
    const std::string fifo = mFolder.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        const int out = open(fifo.c_str(), O_WRONLY);
        // A FIFO holds a limited amount, so a write may block or take only part of the bytes; the
        // loop continues from what was taken and stops on failure. It must run beside the reader,
        // which makes room.
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t written = write(out, bytes.data() + done, bytes.size() - done);
            if (written <= 0) break;
            done += static_cast<std::size_t>(written);
        }
        close(out);
    });
    std::string error;
    auto file = MediaFile::Open(fifo, error);
    ASSERT_TRUE(file) << error;
    ReadStatus last = ReadStatus::kFrame;
    EXPECT_EQ(CountPictures(*file, last), 10);
    EXPECT_EQ(last, ReadStatus::kEnd);
    writer.join();
}

// Tenths are rounded, not cut: 3725.06 is one hour, two minutes and 5.06 seconds, shown as 05.1.
// Negative times and NaN become zero, and huge ones stop at 1e12 seconds, which is 277777777
// hours, 46 minutes and 40 seconds.
TEST(ClockText, TenthsOfSecondsWithHostileTimesHeldInRange) {
    const struct {
        double seconds;
        const char* text;
    } kCases[] = {
        {0.0, "00:00:00.0"},  {3.24, "00:00:03.2"},         {3725.06, "01:02:05.1"},
        {-5.0, "00:00:00.0"}, {std::nan(""), "00:00:00.0"}, {1e300, "277777777:46:40.0"},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.text);
        EXPECT_EQ(ClockText(testCase.seconds), testCase.text);
    }
}

}  // namespace
}  // namespace play
