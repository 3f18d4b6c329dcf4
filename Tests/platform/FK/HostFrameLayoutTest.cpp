// Host frame layouts: where each format's planes go and the sizes and formats refused.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "FK/HostFrameLayout.h"
#include "qrvmediatypes/PixelFormats.h"

namespace {

using namespace qrvmediatypes;

// Describes one expected plane: where it starts, its padded row length, the bytes of a row that
// hold pixels, and its number of rows. The first test compares whole layouts from
// GetHostFrameLayout with tables of these, and the second checks that sizes and formats without a
// host layout give no value. Planes follow each other without gaps, so each offset is the sum of
// the padded sizes before it.
struct PlaneRow {
    std::size_t offset;
    std::int32_t rowBytes, usedRowBytes, rows;
};

struct Case {
    const char* what;
    PixelFormat format;
    std::int32_t width, height;
    // True in the 4:4:4 rows of the table and false in the 4:2:2 and planar ones.
    bool bottomUp;
    std::vector<PlaneRow> planes;
    // Counts the padding of the last row too: two rows of 12 used bytes take 128.
    std::size_t totalBytes;
};

// Offsets and sizes worked out by hand from the layout rules: four bytes a
// 4:4:4 pixel, four a 4:2:2 pair, one a planar sample, rows padded to 64.
TEST(HostFrameLayout, PlacesEveryPlaneWhereTheFormatPutsIt) {
    // Odd sizes round up. UYVY at width 5 needs three pairs, 12 bytes, padded to 64. Planar 5x3
    // has 192 bytes of luma, then chroma planes of 3 by 2 samples at 192 and 320, ending at 448.
    // In a field picture each field rounds by itself: 6 rows are 3 per field, so 2 chroma rows
    // each and 4 in all, where a frame picture has 3.
    const std::vector<Case> cases = {
        {"BGRA 3x2 pads its 12-byte rows",
         kPixelFormat_BGRA_4444_8u,
         3,
         2,
         true,
         {{0, 64, 12, 2}},
         128},
        {"XRGB 16x1 fills its row exactly",
         kPixelFormat_XRGB_4444_8u,
         16,
         1,
         true,
         {{0, 64, 64, 1}},
         64},
        {"VUYA 17x1 spills into a second block",
         kPixelFormat_VUYA_4444_8u_709,
         17,
         1,
         true,
         {{0, 128, 68, 1}},
         128},
        {"UYVY 5x3 keeps a whole last pair",
         kPixelFormat_UYVY_422_8u,
         5,
         3,
         false,
         {{0, 64, 12, 3}},
         192},
        {"YUYV 1920x1080",
         kPixelFormat_YUYV_422_8u_709,
         1920,
         1080,
         false,
         {{0, 3840, 3840, 1080}},
         4147200},
        {"planar 1920x1080 frame picture",
         kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601,
         1920,
         1080,
         false,
         {{0, 1920, 1920, 1080}, {2073600, 960, 960, 540}, {2592000, 960, 960, 540}},
         3110400},
        {"planar 5x3 rounds chroma up",
         kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709,
         5,
         3,
         false,
         {{0, 64, 5, 3}, {192, 64, 3, 2}, {320, 64, 3, 2}},
         448},
        {"planar 4x6 field picture gives each field two chroma rows",
         kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709_FullRange,
         4,
         6,
         false,
         {{0, 64, 4, 6}, {384, 64, 2, 4}, {640, 64, 2, 4}},
         896},
        {"planar 4x6 frame picture",
         kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709,
         4,
         6,
         false,
         {{0, 64, 4, 6}, {384, 64, 2, 3}, {576, 64, 2, 3}},
         768},
        {"planar 100x1",
         kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_601_FullRange,
         100,
         1,
         false,
         {{0, 128, 100, 1}, {128, 64, 50, 1}, {192, 64, 50, 1}},
         256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto layout = FK::GetHostFrameLayout(c.format, c.width, c.height);
        // The layout is dereferenced from here on, so a missing one has to end the test.
        ASSERT_TRUE(layout.has_value());
        EXPECT_EQ(layout->bottomUp, c.bottomUp);
        EXPECT_EQ(layout->planar, c.planes.size() == 3);
        // A wrong count ends the test before the loop reads planes that the layout does not have.
        ASSERT_EQ(layout->planeCount, static_cast<int>(c.planes.size()));
        for (std::size_t i = 0; i < c.planes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(layout->planes[i].offset, c.planes[i].offset);
            EXPECT_EQ(layout->planes[i].rowBytes, c.planes[i].rowBytes);
            EXPECT_EQ(layout->planes[i].usedRowBytes, c.planes[i].usedRowBytes);
            EXPECT_EQ(layout->planes[i].rows, c.planes[i].rows);
        }
        EXPECT_EQ(layout->totalBytes, c.totalBytes);
    }
}

TEST(HostFrameLayout, RefusesSizesAndFormatsNoHostFrameHas) {
    struct Refused {
        const char* what;
        PixelFormat format;
        std::int32_t width, height;
    };
    // The two oversized rows pass the limit by one in a single direction and keep the other small,
    // so only that limit can be the cause.
    const Refused cases[] = {
        {"zero width", kPixelFormat_BGRA_4444_8u, 0, 10},
        {"negative height", kPixelFormat_UYVY_422_8u, 10, -1},
        {"too wide", kPixelFormat_BGRA_4444_8u, FK::kMaxFrameDimension + 1, 1},
        {"too tall planar", kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709, 2,
         FK::kMaxFrameDimension + 1},
        {"device format", kPixelFormat_GPU_BGRA_4444_16f, 16, 16},
        {"float device format with no storage bits", kPixelFormat_GPU_BGRX_4444_32f, 16, 16},
        {"the any-format marker", kPixelFormat_Any, 16, 16},
        {"unknown flags", PixelFormat(FourCC("XXXX"), 0xFFFFFFFFu), 16, 16},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(FK::GetHostFrameLayout(c.format, c.width, c.height).has_value());
    }
    // The limit itself is allowed, so together with the rows above this fixes the bound exactly.
    EXPECT_TRUE(FK::GetHostFrameLayout(kPixelFormat_BGRX_4444_8u, FK::kMaxFrameDimension, 1));
}

}  // namespace
