// Tests of raw clips: pictures of the layout back to back, a partial last
// picture reported, and buffers taken from a pool rather than made anew.
#include "RawVideoFile.h"

#include <gtest/gtest.h>

#include <Lumenpane/platform/FK/FrameInterfaces.h>
#include <Lumenpane/platform/qrvmediatypes/PixelFormats.h>

#include "FfmpegClips.h"
#include "PictureFormat.h"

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

// Read straight into host frames, the file's rows land where the frame's
// layout puts them (BGRA rows bottom-up), the player's frame maker takes
// the frame as it is, and frames come back for filling once let go.
TEST_F(RawVideoFileTest, PlannedPicturesAreReadStraightIntoHostFrames) {
    namespace mt = qrvmediatypes;
    const struct {
        const char* pixelFormat;
        mt::PixelFormat target;
        int rowBytes;
        bool bottomUp;
    } kCases[] = {
        {"uyvy422", mt::kPixelFormat_UYVY_422_8u, 128, false},
        {"bgra", mt::kPixelFormat_BGRA_4444_8u, 256, true},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.pixelFormat);
        const std::string path = mFolder.File(std::string("clip.") + testCase.pixelFormat);
        ASSERT_TRUE(RunFfmpeg("-f lavfi -i testsrc2=size=64x48:rate=30 -frames:v 30 -pix_fmt " +
                                  std::string(testCase.pixelFormat) + " -f rawvideo",
                              path));
        const std::string bytes = playtest::ReadBytes(path);
        std::string error;
        const auto layout =
            ParseRawVideoLayout(std::string("64x48:") + testCase.pixelFormat, error);
        ASSERT_TRUE(layout) << error;
        auto file = RawVideoFile::Open(path, *layout, error);
        ASSERT_TRUE(file) << error;
        FramePlan plan{};
        for (const DrawableFormat& row : DrawableFormats())
            if (row.format == testCase.target) plan = {row, false};
        file->HandOverIn(plan);

        HostFrameMaker maker;
        FramePtr frame;
        int count = 0;
        while (file->Read(frame) == ReadStatus::kFrame) {
            const auto host = AttachedHostFrame(*frame);
            ASSERT_TRUE(host);
            const auto made = maker.Make(*frame, DescribePicture(*frame), plan, count);
            EXPECT_EQ(made.get(), host.get());
            // The picture's top row is the file's row of that picture.
            const auto* pixels = static_cast<const std::uint8_t*>(
                ZL::InterfaceRef<FK::IHostPixelBuffer>(host)->GetPixels());
            const std::size_t stored = testCase.bottomUp ? 47 : 0;
            EXPECT_EQ(
                std::string(reinterpret_cast<const char*>(pixels) + stored * testCase.rowBytes,
                            testCase.rowBytes),
                bytes.substr(static_cast<std::size_t>(count) * 48 * testCase.rowBytes,
                             testCase.rowBytes));
            ++count;
        }
        EXPECT_EQ(count, 30);
        EXPECT_EQ(maker.FramesCreated(), 0u);
        EXPECT_LE(file->HostFramesMade(), 2u);
    }
}

}  // namespace
}  // namespace play
