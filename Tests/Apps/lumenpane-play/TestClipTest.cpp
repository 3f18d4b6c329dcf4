// Tests of the built-in clip's pictures: the bars, the frame number, the
// field-offset motion and the alpha ramp are where its header says.
#include "TestClip.h"

#include <gtest/gtest.h>

namespace play {
namespace {

// Makes the clip's pictures, through Generate directly and by reading a clip to its end, and
// checks samples at the edges of the bands. Small helpers read a picture back: one fetches a
// sample through the plane's line size, one decodes the frame number from its cells, and one finds
// the white box on a row.
std::uint8_t Sample(const AVFrame& frame, int plane, int x, int y) {
    return frame.data[plane][y * frame.linesize[plane] + x];
}

// Takes the highest bit first, from the middle of each cell: luma over 128 counts as 1, so bright,
// dark, bright runs through 1 and 2 to 5.
int NumberShownBy(const AVFrame& frame) {
    int number = 0;
    for (int bit = 0; bit < TestClip::kNumberBits; ++bit) {
        const int x = bit * TestClip::kNumberCellWidth + TestClip::kNumberCellWidth / 2;
        number = number * 2 + (Sample(frame, 0, x, TestClip::kBarsBottom + 8) > 128 ? 1 : 0);
    }
    return number;
}

// Left edge of the white box on one row of the motion band.
int BoxLeft(const AVFrame& frame, int row) {
    for (int x = 0; x < TestClip::kWidth; ++x)
        if (Sample(frame, 0, x, row) == 235) return x;
    // No box on this row; no column can be -1.
    return -1;
}

TEST(TestClip, BarsHaveTheirYCbCrAcrossTheirWholeWidth) {
    FramePtr frame = MakeFrame();
    ASSERT_TRUE(TestClip::Generate(7, *frame));
    // 4:4:4 keeps the chroma planes at full size, so one x and y address all four planes below.
    EXPECT_EQ(frame->format, AV_PIX_FMT_YUVA444P);
    EXPECT_EQ(frame->colorspace, AVCOL_SPC_BT709);
    EXPECT_EQ(frame->color_range, AVCOL_RANGE_MPEG);
    for (std::size_t bar = 0; bar < TestClip::kBars.size(); ++bar) {
        SCOPED_TRACE(TestClip::kBars[bar].name);
        const int left = static_cast<int>(bar) * TestClip::kBarWidth;
        // The first and last columns of a bar: a bar one column too narrow or shifted fails here.
        for (int x : {left, left + TestClip::kBarWidth - 1})
            for (int y : {0, TestClip::kBarsBottom - 1}) {
                EXPECT_EQ(Sample(*frame, 0, x, y), TestClip::kBars[bar].y);
                EXPECT_EQ(Sample(*frame, 1, x, y), TestClip::kBars[bar].cb);
                EXPECT_EQ(Sample(*frame, 2, x, y), TestClip::kBars[bar].cr);
                EXPECT_EQ(Sample(*frame, 3, x, y), 255);
            }
    }
}

TEST(TestClip, EachPictureShowsItsNumberAndTheLowerFieldLeads) {
    TestClip clip;
    FramePtr frame;
    for (int index = 0; index < TestClip::kFrameCount; ++index) {
        ASSERT_EQ(clip.Read(frame), ReadStatus::kFrame);
        // Checks pictures 0, 37, 74 and so on, and the last; the others are still read, to keep
        // index in step with the clip.
        if (index % 37 != 0 && index != TestClip::kFrameCount - 1) continue;
        SCOPED_TRACE(index);
        EXPECT_EQ(NumberShownBy(*frame), index);
        EXPECT_EQ(frame->interlaced_frame, 1);
        EXPECT_EQ(frame->top_field_first, 1);
        const int upper = BoxLeft(*frame, TestClip::kRampBottom);
        const int lower = BoxLeft(*frame, TestClip::kRampBottom + 1);
        ASSERT_GE(upper, 0);
        EXPECT_EQ(lower - upper, TestClip::kFieldOffset);
    }
    EXPECT_EQ(clip.Read(frame), ReadStatus::kEnd);
}

TEST(TestClip, RampMovesAndAlphaRisesAcrossTheBottomBand) {
    FramePtr first = MakeFrame();
    FramePtr second = MakeFrame();
    ASSERT_TRUE(TestClip::Generate(0, *first));
    ASSERT_TRUE(TestClip::Generate(1, *second));
    const int row = TestClip::kNumberBottom + 4;
    EXPECT_EQ(Sample(*first, 0, 0, row), 16);
    // One picture later the ramp has moved left by kRampStep columns.
    EXPECT_EQ(Sample(*second, 0, 0, row), Sample(*first, 0, TestClip::kRampStep, row));
    EXPECT_LT(Sample(*first, 0, 100, row), Sample(*first, 0, 900, row));
    const int alphaRow = TestClip::kHeight - 1;
    EXPECT_EQ(Sample(*first, 3, 0, alphaRow), 0);
    EXPECT_EQ(Sample(*first, 3, TestClip::kWidth - 1, alphaRow), 255);
    // Half of 255 is 127.5, so either rounding passes.
    EXPECT_NEAR(Sample(*first, 3, TestClip::kWidth / 2, alphaRow), 128, 1);
    // At half alpha the luma is still the first bar's: colour is not multiplied by alpha.
    EXPECT_EQ(Sample(*first, 0, TestClip::kWidth / 2, alphaRow), TestClip::kBars[0].y);
}

}  // namespace
}  // namespace play
