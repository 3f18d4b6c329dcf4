// Tests of raw clips: pictures of the layout back to back, a partial last
// picture reported, buffers taken from a pool rather than made anew, and
// pictures drawn from a mapping of the file where their bytes allow.
#include "RawVideoFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include <Lumenpane/platform/FK/HostFrameLayout.h>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <Lumenpane/platform/FK/FrameInterfaces.h>
#include <Lumenpane/platform/qrvmediatypes/PixelFormats.h>

#include "FfmpegClips.h"
#include "PictureFormat.h"

namespace play {
namespace {

using playtest::RunFfmpeg;

// The plan that hands pictures of FFmpeg format over unconverted, in the
// first drawable host format with the same bytes.
FramePlan UnconvertedPlan(AVPixelFormat format) {
    for (const DrawableFormat& row : DrawableFormats())
        if (FFmpegLayout(row.layout) == format) return {row, false};
    ADD_FAILURE() << "no drawable format holds " << av_get_pix_fmt_name(format);
    return {};
}

// The pixels of the host frame a picture was handed over in, as bytes of
// the frame's whole layout.
std::string HostBytes(const ZL::InterfaceRef<FK::IVideoFrame>& frame) {
    const ZL::ParamRect<CRect> bounds = frame->GetBounds();
    const auto layout =
        FK::GetHostFrameLayout(frame->GetPixelFormat(), bounds.Width(), bounds.Height());
    const auto* pixels =
        static_cast<const char*>(ZL::InterfaceRef<FK::IHostPixelBuffer>(frame)->GetPixels());
    return layout ? std::string(pixels, layout->totalBytes) : std::string();
}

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

// Pictures whose bytes are their host frames' as they lie are not copied:
// each frame's pixels are the file's picture, none comes from the pool, the
// frames stay good once the file object is gone, and a partial last picture
// is still reported.
TEST_F(RawVideoFileTest, PicturesLaidOutAsHostFramesAreDrawnFromAMappingOfTheFile) {
    const struct {
        const char* pixelFormat;
        const char* size;
        std::size_t pictureBytes;
    } kCases[] = {
        {"uyvy422", "64x48", 64 * 48 * 2},
        {"yuv420p", "128x48", 128 * 48 * 3 / 2},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.pixelFormat);
        const std::string path = mFolder.File(std::string("mapped.") + testCase.pixelFormat);
        ASSERT_TRUE(RunFfmpeg("-f lavfi -i testsrc2=size=" + std::string(testCase.size) +
                                  ":rate=30 -frames:v 6 -pix_fmt " + testCase.pixelFormat +
                                  " -f rawvideo",
                              path));
        playtest::WriteBytes(path, playtest::ReadBytes(path) + std::string(100, '\x10'));
        const std::string bytes = playtest::ReadBytes(path);
        std::string error;
        const auto layout =
            ParseRawVideoLayout(std::string(testCase.size) + ":" + testCase.pixelFormat, error);
        ASSERT_TRUE(layout) << error;
        auto file = RawVideoFile::Open(path, *layout, error);
        ASSERT_TRUE(file) << error;
        // The first picture is read before the plan is known, as the player does.
        FramePtr frame;
        ASSERT_EQ(file->Read(frame), ReadStatus::kFrame);
        file->HandOverIn(UnconvertedPlan(av_get_pix_fmt(testCase.pixelFormat)));

        std::vector<ZL::InterfaceRef<FK::IVideoFrame>> kept;
        while (file->Read(frame) == ReadStatus::kFrame) {
            kept.push_back(AttachedHostFrame(*frame));
            ASSERT_TRUE(kept.back());
            EXPECT_TRUE(ZL::InterfaceRef<FK::IPaddedHostPixelBuffer>(kept.back()));
        }
        EXPECT_EQ(kept.size(), 5u);
        EXPECT_EQ(file->HostFramesMade(), 0u);
        EXPECT_EQ(file->DamageSummary(), "its last 100 bytes are a partial picture (of " +
                                             std::to_string(testCase.pictureBytes) +
                                             "), not shown");
        frame.reset();
        file.reset();
        for (std::size_t i = 0; i < kept.size(); ++i)
            EXPECT_EQ(HostBytes(kept[i]),
                      bytes.substr((i + 1) * testCase.pictureBytes, testCase.pictureBytes))
                << "picture " << i + 1;
    }
}

// Cut short while playing, a mapped clip ends at its last whole picture as
// a short read does, and the pictures already handed over stay good.
TEST_F(RawVideoFileTest, AMappedFileCutShortWhilePlayingEndsAtItsLastWholePicture) {
    const std::string path = MakeClip(10, 0);
    const std::string bytes = playtest::ReadBytes(path);
    std::string error;
    auto file = RawVideoFile::Open(path, Layout(), error);
    ASSERT_TRUE(file) << error;
    FramePtr frame;
    ASSERT_EQ(file->Read(frame), ReadStatus::kFrame);
    file->HandOverIn(UnconvertedPlan(AV_PIX_FMT_UYVY422));
    ASSERT_EQ(file->Read(frame), ReadStatus::kFrame);
    const ZL::InterfaceRef<FK::IVideoFrame> second = AttachedHostFrame(*frame);
    ASSERT_TRUE(second);

    ASSERT_EQ(truncate(path.c_str(), 6144 * 4 + 3000), 0);
    int count = 2;
    while (file->Read(frame) == ReadStatus::kFrame) ++count;
    EXPECT_EQ(count, 4);
    EXPECT_EQ(file->DamageSummary(),
              "its last 3000 bytes are a partial picture (of 6144), not shown");
    EXPECT_EQ(HostBytes(second), bytes.substr(6144, 6144));
}

// Pictures a file gained after it was mapped are read from the file.
TEST_F(RawVideoFileTest, PicturesAddedPastTheMappingAreReadOn) {
    const std::string path = MakeClip(6, 0);
    const std::string bytes = playtest::ReadBytes(path);
    playtest::WriteBytes(path, bytes.substr(0, 3 * 6144));
    std::string error;
    auto file = RawVideoFile::Open(path, Layout(), error);
    ASSERT_TRUE(file) << error;
    FramePtr frame;
    ASSERT_EQ(file->Read(frame), ReadStatus::kFrame);
    file->HandOverIn(UnconvertedPlan(AV_PIX_FMT_UYVY422));
    playtest::WriteBytes(path, bytes);
    int count = 1;
    while (file->Read(frame) == ReadStatus::kFrame) {
        const auto host = AttachedHostFrame(*frame);
        ASSERT_TRUE(host);
        EXPECT_EQ(HostBytes(host), bytes.substr(static_cast<std::size_t>(count) * 6144, 6144))
            << "picture " << count;
        ++count;
    }
    EXPECT_EQ(count, 6);
    EXPECT_EQ(file->DamageSummary(), "");
    EXPECT_GE(file->HostFramesMade(), 1u);
}

// A FIFO cannot be mapped: its pictures are read into host frames.
TEST_F(RawVideoFileTest, AFifosPicturesAreReadIntoHostFrames) {
    const std::string bytes = playtest::ReadBytes(MakeClip(4, 0));
    const std::string fifo = mFolder.File("clip.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { playtest::WriteBytes(fifo, bytes); });
    std::string error;
    auto file = RawVideoFile::Open(fifo, Layout(), error);
    ASSERT_TRUE(file) << error;
    FramePtr frame;
    ASSERT_EQ(file->Read(frame), ReadStatus::kFrame);
    file->HandOverIn(UnconvertedPlan(AV_PIX_FMT_UYVY422));
    int count = 1;
    while (file->Read(frame) == ReadStatus::kFrame) {
        const auto host = AttachedHostFrame(*frame);
        ASSERT_TRUE(host);
        EXPECT_EQ(HostBytes(host), bytes.substr(static_cast<std::size_t>(count) * 6144, 6144));
        ++count;
    }
    writer.join();
    EXPECT_EQ(count, 4);
    EXPECT_GE(file->HostFramesMade(), 1u);
}

TEST(CanDrawInPlaceTest, OnlyTightTopDownLayoutsAreTheFilesBytes) {
    namespace mt = qrvmediatypes;
    const struct {
        const char* name;
        mt::PixelFormat format;
        int width;
        int height;
        std::size_t pictureBytes;
        bool inPlace;
    } kCases[] = {
        {"UYVY rows of whole alignments", mt::kPixelFormat_UYVY_422_8u, 1920, 1080, 1920 * 1080 * 2,
         true},
        {"4:2:0 whose chroma rows are aligned too",
         mt::kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709, 3840, 2160,
         3840 * 2160 * 3 / 2, true},
        {"4:2:0 whose chroma rows are padded",
         mt::kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709, 64, 48, 64 * 48 * 3 / 2,
         false},
        {"UYVY rows padded to the alignment", mt::kPixelFormat_UYVY_422_8u, 100, 48, 100 * 48 * 2,
         false},
        {"BGRA, stored bottom-up", mt::kPixelFormat_BGRA_4444_8u, 64, 48, 64 * 48 * 4, false},
        {"a picture of other bytes", mt::kPixelFormat_UYVY_422_8u, 64, 48, 64 * 48 * 2 + 64, false},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.name);
        const auto layout =
            FK::GetHostFrameLayout(testCase.format, testCase.width, testCase.height);
        ASSERT_TRUE(layout);
        EXPECT_EQ(CanDrawInPlace(*layout, testCase.pictureBytes), testCase.inPlace);
    }
}

}  // namespace
}  // namespace play
