// Tests of decoding real files made with the ffmpeg tool: formats, field
// order, raw clips, and a file that breaks off.
#include "MediaFile.h"

#include <gtest/gtest.h>

#include "FfmpegClips.h"
#include "PictureFormat.h"

namespace play {
namespace {

using playtest::RunFfmpeg;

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
        const std::string path = mFolder.File(std::string(testCase.pixelFormat) + ".mpg");
        ASSERT_TRUE(RunFfmpeg(
            playtest::Mpeg2Arguments("352x288", testCase.pixelFormat, 12, testCase.interlaced),
            path));
        std::string error;
        auto file = MediaFile::Open(path, std::nullopt, error);
        ASSERT_TRUE(file) << error;
        EXPECT_EQ(file->Width(), 352);
        EXPECT_EQ(file->Height(), 288);
        EXPECT_EQ(file->FrameRate().num / file->FrameRate().den, 25);
        FramePtr frame;
        ASSERT_EQ(file->Read(frame), ReadStatus::kFrame);
        const PictureDescription picture = DescribePicture(*frame);
        EXPECT_EQ(picture.format, testCase.decoded);
        EXPECT_EQ(picture.fieldType, testCase.fieldType);
        EXPECT_EQ(picture.matrix, Matrix::kBT601);
        ReadStatus last = ReadStatus::kFrame;
        EXPECT_EQ(CountPictures(*file, last) + 1, 12);
        EXPECT_EQ(last, ReadStatus::kEnd);
    }
}

TEST_F(MediaFileTest, RawClipsPlayWithTheirLayoutAndSkipAShortLastPicture) {
    const std::string path = mFolder.File("clip.uyvy");
    ASSERT_TRUE(
        RunFfmpeg("-f lavfi -i testsrc2=size=64x48:rate=30 -frames:v 5 -pix_fmt uyvy422 "
                  "-f rawvideo",
                  path));
    playtest::WriteBytes(path, playtest::ReadBytes(path) + std::string(100, '\x10'));
    std::string error;
    const auto layout = ParseRawVideoLayout("64x48:uyvy422:30", error);
    ASSERT_TRUE(layout) << error;
    auto file = MediaFile::Open(path, layout, error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->FrameRate().num, 30);
    ReadStatus last = ReadStatus::kFrame;
    EXPECT_EQ(CountPictures(*file, last), 5);
    EXPECT_EQ(last, ReadStatus::kEnd);
}

TEST_F(MediaFileTest, SeeksAndRewindsThenPlaysToAnEndThatIsNoCut) {
    for (const char* name : {"numbered.mp4", "numbered.ts", "numbered.mkv"}) {
        SCOPED_TRACE(name);
        const std::string path = mFolder.File(name);
        ASSERT_TRUE(RunFfmpeg(playtest::NumberedClipArguments(25, 4, 12), path));
        std::string error;
        auto file = MediaFile::Open(path, std::nullopt, error);
        ASSERT_TRUE(file) << error;
        ASSERT_TRUE(file->Duration());
        EXPECT_NEAR(*file->Duration(), 4.0, 0.05);
        FramePtr first;
        ASSERT_EQ(file->Read(first), ReadStatus::kFrame);
        const std::int64_t start = first->best_effort_timestamp;
        const AVRational timeBase = file->TimeBase();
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
        ASSERT_TRUE(file->Rewind());
        ASSERT_EQ(file->Read(frame), ReadStatus::kFrame);
        EXPECT_EQ(frame->best_effort_timestamp, start);
        EXPECT_EQ(CountPictures(*file, last) + 1, 100);
        EXPECT_EQ(last, ReadStatus::kEnd) << file->ErrorText();
    }
}

TEST_F(MediaFileTest, AFileThatBreaksOffShowsWhatItHasThenFails) {
    const std::string whole = mFolder.File("whole.mp4");
    ASSERT_TRUE(
        RunFfmpeg("-f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 50 -c:v mpeg4 "
                  "-movflags +faststart",
                  whole));
    const std::string bytes = playtest::ReadBytes(whole);
    const std::string cut = mFolder.File("cut.mp4");
    playtest::WriteBytes(cut, bytes.substr(0, bytes.size() / 2));
    std::string error;
    auto file = MediaFile::Open(cut, std::nullopt, error);
    ASSERT_TRUE(file) << error;
    ReadStatus last = ReadStatus::kFrame;
    const int shown = CountPictures(*file, last);
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 50);
    EXPECT_EQ(last, ReadStatus::kError);
    EXPECT_NE(file->ErrorText().find(cut + ": ends after"), std::string::npos) << file->ErrorText();
}

}  // namespace
}  // namespace play
