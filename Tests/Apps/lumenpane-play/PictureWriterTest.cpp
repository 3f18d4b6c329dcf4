// Tests of the picture writer: copies land row for row (bottom-up where the
// host layout is), conversions keep the samples or give the colours of the
// published BT.709 equations.
#include "PictureWriter.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include <Lumenpane/platform/qrvmediatypes/PixelFormats.h>

#include "support/ReferenceColour.h"

namespace play {
namespace {

// av_frame_free wants the address of a pointer so it can null it; here it nulls only the
// parameter, which is enough because unique_ptr drops its own copy.
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

// Allocates a picture tagged BT.709 video range, with its samples left for the test to fill.
// Format and size must be set before av_frame_get_buffer, which works out the planes from them.
// Rows may be padded, so callers step by linesize and not by width.
Frame Picture(AVPixelFormat format, int width, int height) {
    Frame frame(av_frame_alloc());
    frame->format = format;
    frame->width = width;
    frame->height = height;
    frame->colorspace = AVCOL_SPC_BT709;
    frame->color_range = AVCOL_RANGE_MPEG;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns a
    // Frame.
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    return frame;
}

const DrawableFormat& Row(qrvmediatypes::PixelFormat format) {
    for (const DrawableFormat& row : DrawableFormats())
        if (row.format == format) return row;
    // An unlisted format ends the test with an exception instead of letting it go on with some
    // other row.
    throw std::logic_error("no such row");
}

// A buffer of rows rowBytes apart, seen top row first.
struct Buffer {
    // The 0xEE fill marks bytes that nobody wrote, which lets a test check that padding stayed
    // untouched.
    Buffer(int rows, int rowBytes, bool bottomUp) : bytes(rows * rowBytes, 0xEE) {
        // Bottom-up, the view starts at the last stored row and steps backwards: with 2 rows of 12
        // bytes it starts at byte 12 with stride -12, so picture row 1 lands at byte 0. The view
        // points into this object's own bytes, so a copied Buffer would still point at the first
        // one's.
        view.data[0] = bottomUp ? bytes.data() + (rows - 1) * rowBytes : bytes.data();
        view.stride[0] = bottomUp ? -rowBytes : rowBytes;
    }
    std::vector<std::uint8_t> bytes;
    PlaneView view;
};

// Four UYVY pixels fill 8 bytes, while the output rows lie 12 apart, which leaves 4 bytes of
// padding to check in each row.
TEST(PictureWriter, CopiesAListedLayoutRowForRowAndLeavesThePadding) {
    Frame picture = Picture(AV_PIX_FMT_UYVY422, 4, 2);
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 8; ++i) picture->data[0][y * picture->linesize[0] + i] = 10 * y + i;
    Buffer out(2, 12, false);
    PictureWriter writer;
    // The flag is false here, where source and target share a layout; the tests below that change
    // the layout by hand-made plans pass true.
    const FramePlan plan{Row(qrvmediatypes::kPixelFormat_UYVY_422_8u_709), false};
    ASSERT_TRUE(writer.Write(*picture, DescribePicture(*picture), plan, out.view));
    for (int y = 0; y < 2; ++y) {
        for (int i = 0; i < 8; ++i) EXPECT_EQ(out.bytes[y * 12 + i], 10 * y + i);
        for (int i = 8; i < 12; ++i) EXPECT_EQ(out.bytes[y * 12 + i], 0xEE);
    }
}

TEST(PictureWriter, PacksVUYABottomUpFromPlanarYUVWithAlpha) {
    Frame picture = Picture(AV_PIX_FMT_YUVA444P, 3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // The four planes use separate value ranges (Y 100 to 112, U 60 to 62, V 198 to 200, A
            // 0 to 32), so a swapped channel, row or column shows up as a wrong value.
            picture->data[0][y * picture->linesize[0] + x] = 100 + 10 * y + x;  // Y
            picture->data[1][y * picture->linesize[1] + x] = 60 + x;            // U
            picture->data[2][y * picture->linesize[2] + x] = 200 - x;           // V
            picture->data[3][y * picture->linesize[3] + x] = 30 * y + x;        // A
        }
    Buffer out(2, 12, true);
    PictureWriter writer;
    const FramePlan plan{Row(qrvmediatypes::kPixelFormat_VUYA_4444_8u_709), true};
    ASSERT_TRUE(writer.Write(*picture, DescribePicture(*picture), plan, out.view));
    for (int y = 0; y < 2; ++y) {
        // The buffer is bottom-up, so picture row 0 is found in stored row 1.
        const int storedRow = 1 - y;
        for (int x = 0; x < 3; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            const std::uint8_t* pixel = &out.bytes[storedRow * 12 + 4 * x];
            EXPECT_EQ(pixel[0], 200 - x);
            EXPECT_EQ(pixel[1], 60 + x);
            EXPECT_EQ(pixel[2], 100 + 10 * y + x);
            EXPECT_EQ(pixel[3], 30 * y + x);
        }
    }
}

// Each chroma sample already serves two pixels in both layouts, so packing only has to reorder
// samples and the results must match exactly.
TEST(PictureWriter, PlanarFourTwoTwoBecomesUYVYWithItsSamplesUnchanged) {
    Frame picture = Picture(AV_PIX_FMT_YUV422P, 4, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x)
            picture->data[0][y * picture->linesize[0] + x] = 40 + 20 * x + y;
        for (int x = 0; x < 2; ++x) {
            picture->data[1][y * picture->linesize[1] + x] = 90 + 30 * x + y;
            picture->data[2][y * picture->linesize[2] + x] = 170 - 30 * x + y;
        }
    }
    Buffer out(2, 8, false);
    PictureWriter writer;
    const FramePlan plan{Row(qrvmediatypes::kPixelFormat_UYVY_422_8u_709), true};
    ASSERT_TRUE(writer.Write(*picture, DescribePicture(*picture), plan, out.view));
    for (int y = 0; y < 2; ++y)
        for (int pair = 0; pair < 2; ++pair) {
            // Two pixels share four bytes: U, first Y, V, second Y. In row 0, pair 1 covers
            // columns 2 and 3 and holds 120, 80, 140, 100.
            const std::uint8_t* bytes = &out.bytes[y * 8 + 4 * pair];
            EXPECT_EQ(bytes[0], 90 + 30 * pair + y);
            EXPECT_EQ(bytes[1], 40 + 40 * pair + y);
            EXPECT_EQ(bytes[2], 170 - 30 * pair + y);
            EXPECT_EQ(bytes[3], 60 + 40 * pair + y);
        }
}

TEST(PictureWriter, YUVBecomesBGRAWithTheBT709Colours) {
    const int samples[][3] = {{180, 128, 128}, {168, 44, 136}, {63, 193, 204}, {28, 212, 120}};
    Frame picture = Picture(AV_PIX_FMT_YUV444P, 4, 1);
    for (int x = 0; x < 4; ++x)
        for (int plane = 0; plane < 3; ++plane) picture->data[plane][x] = samples[x][plane];
    // With a single row, bottom-up changes only the sign of the stride; the row still starts at
    // byte 0.
    Buffer out(1, 16, true);
    PictureWriter writer;
    const FramePlan plan{Row(qrvmediatypes::kPixelFormat_BGRA_4444_8u), true};
    ASSERT_TRUE(writer.Write(*picture, DescribePicture(*picture), plan, out.view));
    for (int x = 0; x < 4; ++x) {
        SCOPED_TRACE(testing::Message() << "sample " << x);
        const auto rgb =
            lptest::ReferenceRGBUnrounded(samples[x][0], samples[x][1], samples[x][2], true, true);
        // The reference is in R, G, B order and the bytes are B, G, R, A, hence the reversed
        // offsets. It is not rounded, so the bound of 1 covers rounding either way: the grey
        // sample with Y 180 gives about 190.96 in all three channels.
        EXPECT_NEAR(out.bytes[4 * x + 2], rgb[0], 1.0);
        EXPECT_NEAR(out.bytes[4 * x + 1], rgb[1], 1.0);
        EXPECT_NEAR(out.bytes[4 * x + 0], rgb[2], 1.0);
        // The source has no alpha plane, so the picture must come out opaque.
        EXPECT_EQ(out.bytes[4 * x + 3], 255);
    }
}

// FCC and SMPTE 240M pictures: no host format has their matrix, so they are
// converted to RGB with their own weights, not BT.601's or BT.709's.
// 8-bit R, G, B (clamped, not rounded) of video-range samples with weights.
std::array<double, 3> Decoded(const int (&sample)[3], lptest::LumaWeights weights) {
    const auto rgb = lptest::DecodeToRGB(sample[0], sample[1], sample[2], {weights, true});
    // Strong colours can decode to values outside 0 to 255 that a byte cannot hold, so the
    // reference is limited the same way before it is compared.
    return {std::clamp(rgb[0] * 255.0, 0.0, 255.0), std::clamp(rgb[1] * 255.0, 0.0, 255.0),
            std::clamp(rgb[2] * 255.0, 0.0, 255.0)};
}

TEST(PictureWriter, FccAndSmpte240mPicturesBecomeRGBWithTheirOwnWeights) {
    // Offering every drawable format, YUV ones included, shows that RGB is chosen because of the
    // matrix and not for want of anything else.
    std::vector<qrvmediatypes::PixelFormat> every;
    for (const DrawableFormat& row : DrawableFormats()) every.push_back(row.format);
    const struct {
        const char* name;
        AVColorSpace space;
        // Only the red and blue weights are listed; green is what remains to 1, for example 0.59
        // for FCC.
        double kr, kb;
        // How far the samples lie from BT.601's colours at least, in steps:
        // FCC's weights are within 2.5 steps of BT.601's everywhere.
        double apartFromBt601;
    } kCases[] = {{"FCC", AVCOL_SPC_FCC, 0.30, 0.11, 1.0},
                  {"SMPTE 240M", AVCOL_SPC_SMPTE240M, 0.212, 0.087, 4.0}};
    const int samples[][3] = {{180, 128, 128}, {81, 90, 240}, {145, 54, 34}, {41, 240, 110}};
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.name);
        Frame picture = Picture(AV_PIX_FMT_YUV444P, 4, 1);
        // Replaces the BT.709 tag that Picture set, and has to come before DescribePicture reads
        // the frame.
        picture->colorspace = testCase.space;
        for (int x = 0; x < 4; ++x)
            for (int plane = 0; plane < 3; ++plane) picture->data[plane][x] = samples[x][plane];
        const PictureDescription source = DescribePicture(*picture);
        const auto plan = ChooseFramePlan(source, every);
        ASSERT_TRUE(plan);
        EXPECT_FALSE(IsYUVLayout(plan->target.layout)) << DescribeFormat(plan->target);
        Buffer out(1, 16, true);
        PictureWriter writer;
        ASSERT_TRUE(writer.Write(*picture, source, *plan, out.view));
        double fromBt601 = 0;
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << "sample " << x);
            const auto rgb = Decoded(samples[x], {testCase.kr, testCase.kb});
            const auto bt601 = Decoded(samples[x], lptest::kBT601Weights);
            for (int channel = 0; channel < 3; ++channel) {
                // Channel 0 is red, at byte 2 of each pixel. This and the 16-byte row rely on the
                // chosen target having four bytes a pixel in B, G, R order.
                const int byte = out.bytes[4 * x + 2 - channel];
                EXPECT_NEAR(byte, rgb[channel], 1.5) << "channel " << channel;
                // Keeps the largest distance over all samples and channels. The grey first sample
                // decodes alike under any weights, so the coloured ones have to provide it.
                fromBt601 = std::max(fromBt601, std::abs(byte - bt601[channel]));
            }
        }
        // Guards the test itself: FCC and BT.601 lie so close that the 1.5 bound above could
        // accept the wrong matrix if the samples were poorly chosen.
        EXPECT_GE(fromBt601, testCase.apartFromBt601)
            << "the samples do not tell the matrices apart";
    }
}

}  // namespace
}  // namespace play
