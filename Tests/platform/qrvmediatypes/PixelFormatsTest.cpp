// Every pixel-format constant against the table of flag-word properties.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "qrvmediatypes/PixelFormatFlags.h"
#include "qrvmediatypes/PixelFormats.h"

namespace {

using namespace qrvmediatypes;

// Compares pixel-format constants with the properties that the flag-word functions report for
// them. A shared table pairs each constant with its expected answers; one test checks it row by
// row, another compares the rows with one another, and the last checks ordering on hand-made
// words. The three alpha kinds stand for alpha code 0, alpha code 3 and any code that IsBlended
// accepts.
enum Alpha { kOpaque, kFiller, kBlended };

// Rows are filled by position, so the field order must match the ROW arguments. Swapping two
// neighbouring bools would still compile and would silently exchange their expectations.
struct Row {
    const char* name;
    PixelFormat format;
    // Independent of one another: kPixelFormat_RGB_444_12u_PQ_709 has bt709 without yuv, and the
    // FullRange planar formats have yuv without videoRange.
    bool yuv, bt709, videoRange;
    Alpha alpha;
    // At most one of the first three is true in a row, and fieldPicture occurs only together with
    // planar420. The GPU formats have all four false, even those with 4444 in their names.
    bool packed444, packed422, planar420, fieldPicture;
};

// The # operator turns the constant's spelling into the row's label, so label and format cannot
// disagree. The variadic part carries the other eight values.
#define ROW(name, ...)           \
    Row {                        \
#name, name, __VA_ARGS__ \
    }

// A constant gets checked only if it has a row here, so a new format needs one.
const std::vector<Row>& Table() {
    // Being local to the function, the table is built on the first call. The constants are thus
    // read while a test runs and not during start-up, when the order of initialisation between
    // source files is not fixed.
    static const std::vector<Row> rows = {
        //                                    yuv    709    video  alpha     444    422    420 field
        ROW(kPixelFormat_BGRA_4444_8u, false, false, false, kBlended, true, false, false, false),
        ROW(kPixelFormat_BGRX_4444_8u, false, false, false, kFiller, true, false, false, false),
        ROW(kPixelFormat_ARGB_4444_8u, false, false, false, kBlended, true, false, false, false),
        ROW(kPixelFormat_XRGB_4444_8u, false, false, false, kFiller, true, false, false, false),
        ROW(kPixelFormat_VUYA_4444_8u, true, false, true, kBlended, true, false, false, false),
        ROW(kPixelFormat_VUYA_4444_8u_709, true, true, true, kBlended, true, false, false, false),
        ROW(kPixelFormat_VUYX_4444_8u, true, false, true, kFiller, true, false, false, false),
        ROW(kPixelFormat_VUYX_4444_8u_709, true, true, true, kFiller, true, false, false, false),
        ROW(kPixelFormat_UYVY_422_8u, true, false, true, kOpaque, false, true, false, false),
        ROW(kPixelFormat_UYVY_422_8u_709, true, true, true, kOpaque, false, true, false, false),
        ROW(kPixelFormat_YUYV_422_8u, true, false, true, kOpaque, false, true, false, false),
        ROW(kPixelFormat_YUYV_422_8u_709, true, true, true, kOpaque, false, true, false, false),
        ROW(kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601, true, false, true, kOpaque,
            false, false, true, true),
        ROW(kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601_FullRange, true, false, false,
            kOpaque, false, false, true, true),
        ROW(kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709, true, true, true, kOpaque,
            false, false, true, true),
        ROW(kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709_FullRange, true, true, false,
            kOpaque, false, false, true, true),
        ROW(kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, true, false, true, kOpaque,
            false, false, true, false),
        ROW(kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601_FullRange, true, false, false,
            kOpaque, false, false, true, false),
        ROW(kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709, true, true, true, kOpaque,
            false, false, true, false),
        ROW(kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709_FullRange, true, true, false,
            kOpaque, false, false, true, false),
        ROW(kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_601, true, false, true, kOpaque,
            false, false, true, true),
        ROW(kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_601_FullRange, true, false, false,
            kOpaque, false, false, true, true),
        ROW(kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709, true, true, true, kOpaque,
            false, false, true, true),
        ROW(kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709_FullRange, true, true, false,
            kOpaque, false, false, true, true),
        ROW(kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_601, true, false, true, kOpaque,
            false, false, true, false),
        ROW(kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_601_FullRange, true, false, false,
            kOpaque, false, false, true, false),
        ROW(kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_709, true, true, true, kOpaque,
            false, false, true, false),
        ROW(kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_709_FullRange, true, true, false,
            kOpaque, false, false, true, false),
        ROW(kPixelFormat_GPU_BGRA_4444_16f, false, false, false, kBlended, false, false, false,
            false),
        ROW(kPixelFormat_GPU_BGRX_4444_16f, false, false, false, kFiller, false, false, false,
            false),
        ROW(kPixelFormat_GPU_BGRA_4444_32f, false, false, false, kBlended, false, false, false,
            false),
        ROW(kPixelFormat_GPU_BGRX_4444_32f, false, false, false, kFiller, false, false, false,
            false),
        ROW(kPixelFormat_GPU_UV_32f, false, false, false, kOpaque, false, false, false, false),
        ROW(kPixelFormat_RGB_444_12u_PQ_709, false, true, false, kOpaque, false, false, false,
            false),
        ROW(kPixelFormat_RGB_444_12u_PQ_P3, false, false, false, kOpaque, false, false, false,
            false),
        ROW(kPixelFormat_RGB_444_12u_PQ_2020, false, false, false, kOpaque, false, false, false,
            false),
        ROW(kPixelFormat_RGB_444_10u_HLG, false, false, false, kOpaque, false, false, false, false),
        ROW(kPixelFormat_RGB_444_12u_HLG, false, false, false, kOpaque, false, false, false, false),
        ROW(kPixelFormat_Any, false, false, false, kOpaque, false, false, false, false),
    };
    return rows;
}

#undef ROW

TEST(PixelFormatTable, EveryConstantHasExactlyItsTabledProperties) {
    for (const Row& row : Table()) {
        // Puts the constant's name into each failure message, since the checks below are the same
        // lines for all rows.
        SCOPED_TRACE(row.name);
        const PixelFormat pf = row.format;
        EXPECT_EQ(IsYUV(pf), row.yuv);
        EXPECT_EQ(IsBT709(pf), row.bt709);
        EXPECT_EQ(IsVideoRange(pf), row.videoRange);
        // False for both opaque and filler formats, so the exact alpha codes checked next are what
        // tells those two apart. For BGRX this expects false here and code 3 below.
        EXPECT_EQ(IsBlended(pf), row.alpha == kBlended);
        if (row.alpha == kOpaque) {
            EXPECT_EQ(GetAlphaCode(pf), 0u);
        }
        if (row.alpha == kFiller) {
            EXPECT_EQ(GetAlphaCode(pf), 3u);
        }
        EXPECT_EQ(IsPacked444BottomUp(pf), row.packed444);
        EXPECT_EQ(IsPacked422(pf), row.packed422);
        EXPECT_EQ(IsPlanar420(pf), row.planar420);
        EXPECT_EQ(IsFieldPicture(pf), row.fieldPicture);
    }
}

TEST(PixelFormatTable, ConstantsAreDistinctAndEqualityNeedsBothWords) {
    const std::vector<Row>& rows = Table();
    // Starting j after i compares each pair once and no row with itself; 39 rows make 741 pairs.
    // Listing a constant twice would fail here as well.
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            EXPECT_NE(rows[i].format, rows[j].format) << rows[i].name << " vs " << rows[j].name;

    const PixelFormat pf = kPixelFormat_UYVY_422_8u;
    EXPECT_EQ(pf, PixelFormat(pf.layout, pf.flags));
    // Flips the lowest bit of one word at a time, so an equality that ignored either word would be
    // caught by this line or the next.
    EXPECT_NE(pf, PixelFormat(pf.layout, pf.flags ^ 1u));
    EXPECT_NE(pf, PixelFormat(pf.layout ^ 1u, pf.flags));
}

TEST(PixelFormatTable, OrderComparesFirstWordThenSecondUnsigned) {
    // The first word decides before the second counts: 1 is below 2, although 0xFFFFFFFF is above
    // 0.
    EXPECT_LT(PixelFormat(1, 0xFFFFFFFFu), PixelFormat(2, 0));
    // As a signed number 0x80000000 would be negative and sort first, so this line fails on a
    // signed comparison of the second word and the next line on one of the first.
    EXPECT_LT(PixelFormat(7, 1), PixelFormat(7, 0x80000000u));
    EXPECT_LT(PixelFormat(0x7FFFFFFFu, 0), PixelFormat(0x80000000u, 0));
    // A value must not be less than itself, which sorted containers and std::sort require of an
    // ordering.
    EXPECT_FALSE(PixelFormat(3, 3) < PixelFormat(3, 3));
}

}  // namespace
