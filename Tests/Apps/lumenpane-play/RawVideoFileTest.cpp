// Tests of raw clips: pictures of the layout back to back, a partial last
// picture reported, and buffers taken from a pool rather than made anew.
#include "RawVideoFile.h"

#include <gtest/gtest.h>

#include "FfmpegClips.h"

namespace play {
namespace {

using playtest::RunFfmpeg;

class RawVideoFileTest : public testing::Test {
protected:
    // A 64x48 UYVY clip of pictures, with extra bytes after them.
    std::string MakeClip(int pictures, std::size_t extra) {
        const std::string path = mFolder.File("clip.uyvy");
        EXPECT_TRUE(RunFfmpeg("-f lavfi -i testsrc2=size=64x48:rate=30 -frames:v " +
                                  std::to_string(pictures) + " -pix_fmt uyvy422 -f rawvideo",
                              path));
        playtest::WriteBytes(path, playtest::ReadBytes(path) + std::string(extra, '\x10'));
        return path;
    }
    RawVideoLayout Layout() {
        std::string error;
        const auto layout = ParseRawVideoLayout("64x48:uyvy422:30", error);
        EXPECT_TRUE(layout) << error;
        return layout.value_or(RawVideoLayout{});
    }
    playtest::ScratchFolder mFolder{"raw"};
};

TEST_F(RawVideoFileTest, PicturesComeWithTheirLayoutAndAPartialLastOneIsReported) {
    const std::string path = MakeClip(5, 100);
    std::string error;
    auto file = RawVideoFile::Open(path, Layout(), error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->FrameRate().num, 30);
    FramePtr frame;
    int count = 0;
    ReadStatus status;
    while ((status = file->Read(frame)) == ReadStatus::kFrame) {
        EXPECT_EQ(frame->format, AV_PIX_FMT_UYVY422);
        EXPECT_EQ(frame->width, 64);
        EXPECT_EQ(frame->linesize[0], 128);
        EXPECT_EQ(frame->pts, count);
        ++count;
    }
    EXPECT_EQ(count, 5);
    EXPECT_EQ(status, ReadStatus::kEnd);
    EXPECT_EQ(file->DamageSummary(),
              "its last 100 bytes are a partial picture (of 6144), not shown");
}

TEST_F(RawVideoFileTest, AFileShorterThanOnePictureGivesNone) {
    const std::string path = MakeClip(0, 6143);
    std::string error;
    auto file = RawVideoFile::Open(path, Layout(), error);
    ASSERT_TRUE(file) << error;
    FramePtr frame;
    EXPECT_EQ(file->Read(frame), ReadStatus::kError);
    EXPECT_EQ(file->ErrorText(),
              path + ": shorter than one 64x48 uyvy422 picture (6143 of 6144 bytes)");
}

TEST_F(RawVideoFileTest, PicturesReuseThePoolsBuffersOnceLetGo) {
    const std::string path = MakeClip(40, 0);
    std::string error;
    auto file = RawVideoFile::Open(path, Layout(), error);
    ASSERT_TRUE(file) << error;
    // One picture held elsewhere at a time, as the player holds the one it
    // makes a host frame of.
    FramePtr frame, held = MakeFrame();
    int count = 0;
    while (file->Read(frame) == ReadStatus::kFrame) {
        av_frame_unref(held.get());
        ASSERT_EQ(av_frame_ref(held.get(), frame.get()), 0);
        ++count;
    }
    EXPECT_EQ(count, 40);
    EXPECT_LE(file->BuffersMade(), 2);
}

}  // namespace
}  // namespace play
