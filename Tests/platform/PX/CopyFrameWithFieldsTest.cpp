// Conversions checked against the reference equations of BT.601 and
// BT.709 in Tests/support, and layouts checked by numbered rows and
// columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FrameAccess.h"
#include "PX/VideoFrameManipulators.h"
#include "ZL/ZLUnknown.h"
#include "support/ReferenceColour.h"

namespace {

using namespace qrvmediatypes;
using namespace frametest;
using PX::VideoFrameManipulators::CopyFrameWithFields;

// ---- The reference equations ----------------------------------------------

using Standard = lptest::LumaWeights;
// Checks CopyFrameWithFields by filling small frames with known samples, copying them and reading
// single pixels back. Expected colours come from the reference equations through YUVToRGB and
// RGBToYUV, which keep fractions and do not clamp, so each test picks its own tolerance. Later
// tests number rows, columns or fields instead, to show where a sample lands. The last part swaps
// library frames for ForeignFrame, whose buffer holds just the rows it declares, to cover tiny
// sizes and refused input.
constexpr Standard kBT601 = lptest::kBT601Weights;
constexpr Standard kBT709 = lptest::kBT709Weights;

// Components on the 0 to 255 scale, held as doubles so that values outside that span survive until
// Clamp8.
struct RGB {
    double r, g, b;
};

// Clamps before rounding, so a reference value such as 271.3 becomes 255 and -12.8 becomes 0, as
// an 8-bit destination has to store it.
int Clamp8(double value) {
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 255.0)));
}

// 8-bit R, G, B (not clamped) of 8-bit codes.
RGB YUVToRGB(int Y, int U, int V, Standard s, bool videoRange) {
    // The reference decoder works on a scale where 1.0 is full intensity, hence the factor of 255
    // here and the division in RGBToYUV.
    const std::array<double, 3> rgb = lptest::DecodeToRGB(Y, U, V, {s, videoRange});
    return {255.0 * rgb[0], 255.0 * rgb[1], 255.0 * rgb[2]};
}

// 8-bit codes (not rounded) of 8-bit R, G, B.
std::array<double, 3> RGBToYUV(RGB rgb, Standard s, bool videoRange) {
    return lptest::EncodeFromRGB(rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0, {s, videoRange});
}

struct YUV {
    const char* name;
    int Y, U, V;
};

// Greys at both ends, the 75 % colour bars, saturated primaries and codes
// outside the RGB cube (clamped).
const std::vector<YUV>& Colours() {
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const std::vector<YUV> colours = {
        {"black", 16, 128, 128},         {"white", 235, 128, 128},
        {"mid grey", 126, 128, 128},     {"yellow bar", 162, 44, 142},
        {"cyan bar", 131, 156, 44},      {"green bar", 112, 72, 58},
        {"magenta bar", 84, 184, 198},   {"red bar", 65, 100, 212},
        {"blue bar", 35, 212, 114},      {"code floor", 0, 0, 0},
        {"code ceiling", 255, 255, 255}, {"out of gamut", 235, 16, 240},
        {"dark saturated", 30, 240, 20},
    };
    return colours;
}

// Pairs a format with the matrix and range its samples are meant to have. The expected values are
// computed from these two fields and not from the format itself, so a new row needs both set by
// hand; a wrong entry makes the test compare against the wrong equations.
struct YUVFormat {
    const char* name;
    PixelFormat format;
    Standard standard;
    bool videoRange;
};

const std::vector<YUVFormat>& YUVFormats() {
    static const std::vector<YUVFormat> formats = {
        {"VUYA 601", kPixelFormat_VUYA_4444_8u, kBT601, true},
        {"VUYX 709", kPixelFormat_VUYX_4444_8u_709, kBT709, true},
        {"UYVY 601", kPixelFormat_UYVY_422_8u, kBT601, true},
        {"UYVY 709", kPixelFormat_UYVY_422_8u_709, kBT709, true},
        {"YUYV 601", kPixelFormat_YUYV_422_8u, kBT601, true},
        {"YUYV 709", kPixelFormat_YUYV_422_8u_709, kBT709, true},
        {"planar MPEG-2 frame 601", kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, kBT601,
         true},
        {"planar MPEG-2 frame 601 full",
         kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601_FullRange, kBT601, false},
        {"planar MPEG-4 frame 709", kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_709, kBT709,
         true},
        {"planar MPEG-4 field 709 full",
         kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709_FullRange, kBT709, false},
        {"planar MPEG-2 field 601", kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601, kBT601,
         true},
    };
    return formats;
}

// Allows for the converter and the reference rounding to different neighbours, in 8-bit code
// values.
constexpr int kOneStep = 1;

// ---- Colour -----------------------------------------------------------------

TEST(CopyFrameWithFields, ConvertsEveryYUVFormatToBGRAWithinOneStepOfTheEquations) {
    for (const YUVFormat& f : YUVFormats()) {
        for (const YUV& c : Colours()) {
            SCOPED_TRACE(std::string(f.name) + ", " + c.name);
            // Each frame is filled with one colour, so chroma subsampling and filtering cannot
            // alter the result and only the matrix and range are under test.
            const FrameRef src = MakeFrame(f.format, 8, 8);
            const FrameRef dst = MakeFrame(kPixelFormat_BGRA_4444_8u, 8, 8);
            FillYUV(src, c.Y, c.U, c.V);
            ASSERT_EQ(CopyFrameWithFields(src, dst, kRenderQuality_High, kFieldType_Progressive),
                      FK::kResultOK);
            const RGB expected = YUVToRGB(c.Y, c.U, c.V, f.standard, f.videoRange);
            // Two corners of the top row, an inner pixel on odd coordinates and the far corner;
            // between them they touch even and odd columns, which share chroma differently in
            // subsampled layouts.
            for (const auto& [x, y] : {std::pair{0, 0}, {7, 0}, {3, 5}, {7, 7}}) {
                const Bytes4 got = Get444(dst, x, y);
                EXPECT_NEAR(got[2], Clamp8(expected.r), kOneStep) << x << "," << y;
                EXPECT_NEAR(got[1], Clamp8(expected.g), kOneStep) << x << "," << y;
                EXPECT_NEAR(got[0], Clamp8(expected.b), kOneStep) << x << "," << y;
                // Exact, unlike the colours: the destination must be opaque whichever source
                // format was used, including those with no alpha.
                EXPECT_EQ(got[3], 255);
            }
        }
    }
}

TEST(CopyFrameWithFields, ConvertsBGRAToEveryYUVFormatWithinOneStepOfTheEquations) {
    const RGB colours[] = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},  {0, 255, 0},
                           {0, 0, 255}, {191, 191, 0},   {12, 200, 99}};
    for (const YUVFormat& f : YUVFormats()) {
        for (const RGB& c : colours) {
            SCOPED_TRACE(std::string(f.name) + ", rgb " + std::to_string(int(c.r)) + " " +
                         std::to_string(int(c.g)) + " " + std::to_string(int(c.b)));
            // The fourth byte of the source is set to 0 below, a value that would stand out if it
            // were taken for a colour.
            const FrameRef src = MakeFrame(kPixelFormat_BGRX_4444_8u, 8, 8);
            const FrameRef dst = MakeFrame(f.format, 8, 8);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) Set444(src, x, y, {int(c.b), int(c.g), int(c.r), 0});
            ASSERT_EQ(CopyFrameWithFields(src, dst, kRenderQuality_High, kFieldType_Progressive),
                      FK::kResultOK);
            const auto expected = RGBToYUV(c, f.standard, f.videoRange);
            int Y = 0, U = 0, V = 0;
            const PixelFormat pf = f.format;
            // Each branch reads one pixel of the uniform result in the way its layout stores it.
            // Packed 4:4:4 holds V, U, Y in bytes 0 to 2, so the pixel is unpacked in that order.
            if (IsPacked444BottomUp(pf)) {
                const Bytes4 p = Get444(dst, 5, 2);
                V = p[0], U = p[1], Y = p[2];
            } else if (IsPacked422(pf)) {
                // Column 4 is even and so begins a pair; the pair holds two lumas with one U and
                // one V between them.
                const std::uint8_t* pair = Pair(dst, 4, 2);
                Y = pair[LumaOffset(dst, 4)], U = pair[UOffset(dst)], V = pair[VOffset(dst)];
            } else {
                const Planes planes = PlanesOf(dst);
                Y = PlaneSample(planes, 0, 4, 2);
                // Chroma planes have half the columns, so luma column 4 reads chroma column 2. The
                // row goes through ChromaRow because frame and field pictures assign chroma rows
                // differently.
                U = PlaneSample(planes, 1, 2, ChromaRow(dst, 2));
                V = PlaneSample(planes, 2, 2, ChromaRow(dst, 2));
            }
            // The expected codes are not rounded here, so half a step is added for the rounding
            // the stored sample has undergone.
            EXPECT_NEAR(Y, expected[0], kOneStep + 0.5);
            EXPECT_NEAR(U, expected[1], kOneStep + 0.5);
            EXPECT_NEAR(V, expected[2], kOneStep + 0.5);
        }
    }
}

TEST(CopyFrameWithFields, ChangesMatrixAndRangeBetweenYUVFormats) {
    struct Case {
        const char* what;
        PixelFormat from, to;
        Standard fromStandard, toStandard;
        bool fromVideo, toVideo;
    };
    // One case changes the matrix alone, the other changes matrix and range together and also goes
    // from planar to packed.
    const Case cases[] = {
        {"601 to 709", kPixelFormat_UYVY_422_8u, kPixelFormat_VUYA_4444_8u_709, kBT601, kBT709,
         true, true},
        {"709 full to 601 video", kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709_FullRange,
         kPixelFormat_YUYV_422_8u, kBT709, kBT601, false, true},
    };
    for (const Case& c : cases) {
        for (const YUV& colour : {YUV{"red bar", 65, 100, 212}, YUV{"blue bar", 35, 212, 114},
                                  YUV{"white", 235, 128, 128}}) {
            SCOPED_TRACE(std::string(c.what) + ", " + colour.name);
            const FrameRef src = MakeFrame(c.from, 8, 8);
            const FrameRef dst = MakeFrame(c.to, 8, 8);
            FillYUV(src, colour.Y, colour.U, colour.V);
            ASSERT_EQ(CopyFrameWithFields(src, dst, kRenderQuality_Max, kFieldType_Progressive),
                      FK::kResultOK);
            // The reference goes through RGB without clamping in between. For white in the second
            // case, full-range Y 235 is grey 235, and in video range that becomes 16 + 219 * 235 /
            // 255, about 217.8.
            const auto expected =
                RGBToYUV(YUVToRGB(colour.Y, colour.U, colour.V, c.fromStandard, c.fromVideo),
                         c.toStandard, c.toVideo);
            int Y, U, V;
            if (IsPacked444BottomUp(c.to)) {
                const Bytes4 p = Get444(dst, 1, 1);
                V = p[0], U = p[1], Y = p[2];
            } else {
                const std::uint8_t* pair = Pair(dst, 2, 1);
                Y = pair[LumaOffset(dst, 2)], U = pair[UOffset(dst)], V = pair[VOffset(dst)];
            }
            // Two steps are allowed instead of one, against an expected value that still has its
            // fraction.
            EXPECT_NEAR(Y, expected[0], 2);
            EXPECT_NEAR(U, expected[1], 2);
            EXPECT_NEAR(V, expected[2], 2);
        }
    }
}

TEST(CopyFrameWithFields, MovesRGBBytesExactlyBetweenThePackedOrders) {
    struct Order {
        PixelFormat format;
        // An alpha index of -1 marks a format whose fourth byte carries no alpha.
        int b, g, r, a;  // byte index of each component
    };
    const Order orders[] = {
        {kPixelFormat_BGRA_4444_8u, 0, 1, 2, 3},
        {kPixelFormat_ARGB_4444_8u, 3, 2, 1, 0},
        {kPixelFormat_BGRX_4444_8u, 0, 1, 2, -1},
        {kPixelFormat_XRGB_4444_8u, 3, 2, 1, -1},
    };
    for (const Order& from : orders) {
        for (const Order& to : orders) {
            SCOPED_TRACE(std::to_string(from.format.layout) + " to " +
                         std::to_string(to.format.layout));
            const FrameRef src = MakeFrame(from.format, 5, 3);
            const FrameRef dst = MakeFrame(to.format, 5, 3);
            // The four bytes of a pixel always differ, since i adds 0, 53, 106 or 159, so a
            // swapped component shows. Pixel (0, 0) holds 0, 53, 106, 159; going from BGRA to ARGB
            // it must come out as 159, 106, 53, 0. Larger sums wrap in the cast, which does no
            // harm because source and result are compared byte by byte.
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x)
                    for (int i = 0; i < 4; ++i)
                        Pixel444(src, x, y)[i] =
                            static_cast<std::uint8_t>(37 * x + 71 * y + 53 * i);
            ASSERT_EQ(CopyFrameWithFields(src, dst, kRenderQuality_Draft, kFieldType_Progressive),
                      FK::kResultOK);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x) {
                    const Bytes4 in = Get444(src, x, y);
                    const Bytes4 out = Get444(dst, x, y);
                    EXPECT_EQ(out[to.b], in[from.b]);
                    EXPECT_EQ(out[to.g], in[from.g]);
                    EXPECT_EQ(out[to.r], in[from.r]);
                    // Alpha is compared only if both orders have one; what goes into or comes out
                    // of an unused byte is left open.
                    if (from.a >= 0 && to.a >= 0) {
                        EXPECT_EQ(out[to.a], in[from.a]);
                    }
                }
        }
    }
}

TEST(CopyFrameWithFields, KeepsVUYAAlphaAndScalesAUniformPictureToTheSameColour) {
    const FrameRef src = MakeFrame(kPixelFormat_VUYA_4444_8u_709, 6, 4);
    FillYUV(src, 84, 184, 198, 77);
    // Scales by 2.5 across and 2.25 down, so the filter works at fractional positions. On a
    // uniform picture its weights must still add up to exactly one, which is why the check on this
    // frame has no tolerance.
    const FrameRef bigger = MakeFrame(kPixelFormat_VUYA_4444_8u_709, 15, 9);
    ASSERT_EQ(CopyFrameWithFields(src, bigger, kRenderQuality_Max, kFieldType_Progressive),
              FK::kResultOK);
    // A second copy shrinks the enlarged frame and changes the colour model at once; alpha 77 has
    // to survive both.
    const FrameRef bgra = MakeFrame(kPixelFormat_BGRA_4444_8u, 3, 2);
    ASSERT_EQ(CopyFrameWithFields(bigger, bgra, kRenderQuality_Low, kFieldType_Progressive),
              FK::kResultOK);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 15; ++x) ASSERT_EQ(Get444(bigger, x, y), (Bytes4{198, 184, 84, 77}));
    const RGB expected = YUVToRGB(84, 184, 198, kBT709, true);
    // The last pixel of the 3 x 2 result.
    const Bytes4 got = Get444(bgra, 2, 1);
    EXPECT_NEAR(got[2], Clamp8(expected.r), kOneStep);
    EXPECT_NEAR(got[1], Clamp8(expected.g), kOneStep);
    EXPECT_NEAR(got[0], Clamp8(expected.b), kOneStep);
    EXPECT_EQ(got[3], 77);
}

// ---- Positions ----------------------------------------------------------------

// The video-range luma of grey g in BGRA.
int GreyLuma(int grey) {
    // Grey 40 gives 16 + 219 * 40 / 255 = 50.35, so 50; grey 200 gives 187.76, so 188. The matrix
    // does not matter for greys, which lets 709 formats use this value as well.
    return static_cast<int>(
        std::lround(RGBToYUV({1.0 * grey, 1.0 * grey, 1.0 * grey}, kBT601, true)[0]));
}

TEST(CopyFrameWithFields, ReadsBottomUpRowsAsThePictureFromTheTop) {
    // Picture row y of the BGRA source is grey 40 y; stored bottom-up, so the
    // first stored row is the brightest.
    const FrameRef src = MakeFrame(kPixelFormat_BGRA_4444_8u, 4, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) {
            // Addresses the stored bytes directly, so the test states the row order itself.
            // Picture row 0 goes to stored row 5, and picture row 5, grey 200, to the start of the
            // buffer.
            std::uint8_t* stored = Base(src) + (5 - y) * RowBytes(src) + x * 4;
            stored[0] = stored[1] = stored[2] = static_cast<std::uint8_t>(40 * y);
            stored[3] = 255;
        }
    const FrameRef uyvy = MakeFrame(kPixelFormat_UYVY_422_8u, 4, 6);
    ASSERT_EQ(CopyFrameWithFields(src, uyvy, kRenderQuality_High, kFieldType_Progressive),
              FK::kResultOK);
    for (int y = 0; y < 6; ++y) {
        // Rows of the 4:2:2 result are stored from the top, so no flip here. Bytes 1 and 3 are the
        // lumas of columns 0 and 1.
        const std::uint8_t* row = Base(uyvy) + y * RowBytes(uyvy);
        EXPECT_NEAR(row[1], GreyLuma(40 * y), kOneStep) << y;
        EXPECT_NEAR(row[3], GreyLuma(40 * y), kOneStep) << y;
    }
}

TEST(CopyFrameWithFields, PutsChromaOnTheColumnsEachLayoutSitesItOn) {
    // Chroma pair k carries U = 48 + 32 k; luma stays grey. Shown as 4:4:4,
    // 4:2:2 and MPEG-2 planar chroma sits on column 2k (so it comes back
    // exactly there and as the mean of its neighbours on 2k + 1), MPEG-4
    // planar chroma between columns 2k and 2k + 1 (a quarter of the next
    // pair on each).
    struct Case {
        const char* what;
        PixelFormat format;
        bool centred;
    };
    const Case cases[] = {
        {"UYVY", kPixelFormat_UYVY_422_8u, false},
        {"YUYV", kPixelFormat_YUYV_422_8u_709, false},
        {"MPEG-2 planar", kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, false},
        {"MPEG-4 planar", kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_601, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FrameRef src = MakeFrame(c.format, 12, 4);
        FillYUV(src, 120, 128, 128);
        const int pairs = 6;
        for (int y = 0; y < 4; ++y)
            for (int k = 0; k < pairs; ++k) {
                if (IsPacked422(c.format)) {
                    // The values run from 48 to 208 over the six pairs, far from both ends of the
                    // code range, so nothing is clipped.
                    Pair(src, 2 * k, y)[UOffset(src)] = static_cast<std::uint8_t>(48 + 32 * k);
                } else {
                    const Planes planes = PlanesOf(src);
                    // Rows y and y + 1 of a row pair write the same chroma sample twice with the
                    // same value, which makes every chroma row alike and leaves only horizontal
                    // placement to test.
                    PlaneSample(planes, 1, k, y / 2) = static_cast<std::uint8_t>(48 + 32 * k);
                }
            }
        // Same matrix and range: the 4:4:4 copy only upsamples chroma, here
        // bilinearly (below high quality).
        const PixelFormat full =
            IsBT709(c.format) ? kPixelFormat_VUYA_4444_8u_709 : kPixelFormat_VUYA_4444_8u;
        const FrameRef dst = MakeFrame(full, 12, 4);
        ASSERT_EQ(CopyFrameWithFields(src, dst, kRenderQuality_Medium, kFieldType_Progressive),
                  FK::kResultOK);
        // The outer pairs are skipped because they lack a neighbour on one side, where the plain
        // interpolation below does not apply.
        for (int k = 1; k + 1 < pairs; ++k) {
            const double here = 48 + 32 * k;
            // For k = 2 the pair's own U is 112, with 80 and 144 beside it. Centred chroma gives
            // 0.75 * 112 + 0.25 * 80 = 104 on the left column and 120 on the right; chroma on the
            // even column gives 112 and 128.
            const double left = c.centred ? 0.75 * here + 0.25 * (here - 32) : here;
            const double right = c.centred ? 0.75 * here + 0.25 * (here + 32) : here + 16;
            EXPECT_NEAR(Get444(dst, 2 * k, 1)[1], left, kOneStep) << k;
            EXPECT_NEAR(Get444(dst, 2 * k + 1, 1)[1], right, kOneStep) << k;
            // Luma is neither scaled nor converted in this copy, so it has to come through
            // unchanged.
            EXPECT_EQ(Get444(dst, 2 * k, 1)[2], 120) << k;
        }
    }
}

// A 4-wide BGRX frame whose upper-field rows are grey 40 and lower-field
// rows grey 200.
FrameRef TwoFieldFrame(int height) {
    // The frame keeps MakeFrame's default field type. Whether its rows are treated as two fields
    // is decided by the field type each test passes to the copy.
    const FrameRef frame = MakeFrame(kPixelFormat_BGRX_4444_8u, 4, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 4; ++x) {
            // Even picture rows, counted from the top, belong to the upper field.
            const int grey = y % 2 == 0 ? 40 : 200;
            Set444(frame, x, y, {grey, grey, grey, 255});
        }
    return frame;
}

TEST(CopyFrameWithFields, KeepsFieldsApartWhenScalingInterlacedPictures) {
    struct Case {
        const char* what;
        FieldType srcFieldType, dstFieldType;
        std::vector<int> expectedRows;
    };
    // 8 rows scaled to 4: a whole-picture scale mixes the fields, a field
    // copy keeps them alternating, a copy into a progressive frame keeps
    // the first field only.
    const std::vector<Case> cases = {
        {"field by field",
         kFieldType_UpperFieldFirst,
         kFieldType_UpperFieldFirst,
         {40, 200, 40, 200}},
        {"upper field first into progressive",
         kFieldType_UpperFieldFirst,
         kFieldType_Progressive,
         {40, 40, 40, 40}},
        {"lower field first into progressive",
         kFieldType_LowerFieldFirst,
         kFieldType_Progressive,
         {200, 200, 200, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FrameRef src = TwoFieldFrame(8);
        // The destination carries its own field type, while the source's is given as the last
        // argument of the copy; the cases differ only in this combination.
        const FrameRef dst = MakeFrame(kPixelFormat_BGRA_4444_8u, 4, 4, c.dstFieldType);
        ASSERT_EQ(CopyFrameWithFields(src, dst, kRenderQuality_Max, c.srcFieldType), FK::kResultOK);
        for (int y = 0; y < 4; ++y) {
            EXPECT_NEAR(Get444(dst, 1, y)[1], c.expectedRows[y], kOneStep) << y;
            EXPECT_EQ(Get444(dst, 1, y)[3], 255) << y;
        }
    }
    const FrameRef src = TwoFieldFrame(8);
    const FrameRef mixed = MakeFrame(kPixelFormat_BGRA_4444_8u, 4, 4);
    ASSERT_EQ(CopyFrameWithFields(src, mixed, kRenderQuality_Max, kFieldType_Progressive),
              FK::kResultOK);
    // Row 1 of a whole-picture scale must lie clearly between 40 and 200. Being at least 20 away
    // from either shows that both fields contributed, without fixing the exact filter weights.
    EXPECT_GT(Get444(mixed, 1, 1)[1], 60);
    EXPECT_LT(Get444(mixed, 1, 1)[1], 180);
}

TEST(CopyFrameWithFields, GivesEachFieldOfAFieldPictureItsOwnChromaRows) {
    // Chroma rows alternate by field: the upper field's U is 60, the lower
    // field's 190. Shown in 4:4:4 the picture's even rows get 60, odd 190.
    const FrameRef src = MakeFrame(kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601, 4, 8);
    // Sets luma and V everywhere first; the loop below then replaces U alone.
    FillYUV(src, 100, 128, 128);
    const Planes planes = PlanesOf(src);
    // Eight picture rows have four chroma rows: 0 and 2 serve the upper field, 1 and 3 the lower.
    for (int j = 0; j < 4; ++j)
        for (int x = 0; x < 2; ++x) PlaneSample(planes, 1, x, j) = j % 2 == 0 ? 60 : 190;
    const FrameRef shown = MakeFrame(kPixelFormat_VUYX_4444_8u, 4, 8);
    ASSERT_EQ(CopyFrameWithFields(src, shown, kRenderQuality_High, kFieldType_Progressive),
              FK::kResultOK);
    // Blending across fields would pull both values towards 125, so the narrow tolerance also
    // proves that each field was upsampled from its own rows.
    for (int y = 0; y < 8; ++y) EXPECT_NEAR(Get444(shown, 1, y)[1], y % 2 ? 190 : 60, 1) << y;

    // Into a frame picture the two fields' chroma of each row pair meet.
    const FrameRef frame = MakeFrame(kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, 4, 8,
                                     kFieldType_UpperFieldFirst);
    ASSERT_EQ(CopyFrameWithFields(src, frame, kRenderQuality_High, kFieldType_UpperFieldFirst),
              FK::kResultOK);
    const Planes out = PlanesOf(frame);
    // The mean of the two fields, (60 + 190) / 2 = 125, in each of the four chroma rows.
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(PlaneSample(out, 1, 1, j), 125, 1) << j;
    for (int y = 0; y < 8; ++y) EXPECT_EQ(PlaneSample(out, 0, 3, y), 100) << y;

    // And back: a frame picture written as a field picture and read again.
    const FrameRef again = MakeFrame(kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601, 4, 8);
    // Reuses the frame picture as a source with uniform chroma, so every chroma row of the field
    // picture must read 70 whichever field it belongs to.
    FillYUV(frame, 100, 70, 128);
    ASSERT_EQ(CopyFrameWithFields(frame, again, kRenderQuality_High, kFieldType_Progressive),
              FK::kResultOK);
    const Planes back = PlanesOf(again);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(PlaneSample(back, 1, 0, j), 70, 1) << j;
}

TEST(CopyFrameWithFields, FillsTheLastPairOfAnOddWidth422Row) {
    // Column x of the 5-wide BGRA source is grey 50 x.
    const FrameRef src = MakeFrame(kPixelFormat_BGRA_4444_8u, 5, 2);
    // Five columns of grey 0, 50, 100, 150 and 200, so each column can be told apart and the last
    // is the brightest.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) Set444(src, x, y, {50 * x, 50 * x, 50 * x, 255});
    for (PixelFormat format : {kPixelFormat_UYVY_422_8u, kPixelFormat_YUYV_422_8u_709}) {
        // A width of 5 needs three pairs; the third has a luma place for column 5, which is
        // outside the picture but still inside the row.
        const FrameRef dst = MakeFrame(format, 5, 2);
        ASSERT_EQ(CopyFrameWithFields(src, dst, kRenderQuality_High, kFieldType_Progressive),
                  FK::kResultOK);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 5; ++x)
                EXPECT_NEAR(Pair(dst, x, y)[LumaOffset(dst, x)], GreyLuma(50 * x), kOneStep) << x;
            // The sample past the picture repeats the last pixel.
            EXPECT_EQ(Pair(dst, 5, y)[LumaOffset(dst, 5)], Pair(dst, 4, y)[LumaOffset(dst, 4)]);
        }
        const FrameRef back = MakeFrame(kPixelFormat_BGRA_4444_8u, 5, 2);
        ASSERT_EQ(CopyFrameWithFields(dst, back, kRenderQuality_High, kFieldType_Progressive),
                  FK::kResultOK);
        // Reads the last column, whose pair is only half covered by the picture. Two conversions
        // have rounded by now, hence a tolerance of 2.
        EXPECT_NEAR(Get444(back, 4, 1)[1], 200, 2);
    }
}

// ---- Bad input ------------------------------------------------------------------

// A frame of the host's own: its rows are exactly as long as the caller
// says, in a buffer of exactly that many rows, so a read or write past a
// row's samples lands outside it (and address sanitising catches it).
class ForeignFrame final
    : public ZL::CountedObject<FK::IVideoFrame, FK::IHostPixelBuffer, FK::IPixelBufferLayout> {
public:
    // The caller picks rowBytes freely, even too short for the width, and it must not be negative
    // because it sizes the buffer. Height may be zero or negative: max keeps the buffer at one row
    // at least, where a height of -4 would otherwise turn into an enormous size. The buffer size
    // uses the parameters, and every byte starts as 0x5A so that Untouched can look for changes.
    ForeignFrame(PixelFormat format, std::int32_t width, std::int32_t height, std::int32_t rowBytes,
                 bool withPixels = true)
        : mFormat(format),
          mWidth(width),
          mHeight(height),
          mRowBytes(rowBytes),
          mBuffer(withPixels ? static_cast<std::size_t>(rowBytes) * std::max(height, 1) : 0, 0x5A) {
    }
    ZL::ParamRect<CRect> GetBounds() const override { return {0, 0, mWidth, mHeight}; }
    PixelAspectRatio GetPixelAspectRatio() const override { return kPixelAspectRatio_Square; }
    PixelFormat GetPixelFormat() const override { return mFormat; }
    FieldType GetFieldType() const override { return mFieldType; }
    void SetFieldType(FieldType fieldType) override { mFieldType = fieldType; }
    // Carried attributes are not stored: both getters answer 0 and both setters ignore their
    // argument.
    FK::CarriedAttribute GetCarriedAttributeA() const override { return 0; }
    void SetCarriedAttributeA(FK::CarriedAttribute) override {}
    FK::CarriedAttribute GetCarriedAttributeB() const override { return 0; }
    void SetCarriedAttributeB(FK::CarriedAttribute) override {}
    // Always fails and leaves the output reference as it was, so a copy cannot obtain a helper
    // frame from this one.
    std::int32_t CreateSimilarFrame(FrameRef&) override { return FK::kResultFailure; }
    // Null stands for a frame made without pixels. The cast is needed because the interface hands
    // out a writable pointer from a const method; the vector itself is not const, so writing
    // through it is allowed.
    void* GetPixels() const override {
        return mBuffer.empty() ? nullptr : const_cast<std::uint8_t*>(mBuffer.data());
    }
    std::int32_t GetRowBytes() const override { return mRowBytes; }
    // True while every byte still has the fill value from the constructor, and also for a frame
    // without pixels.
    bool Untouched() const {
        return std::all_of(mBuffer.begin(), mBuffer.end(),
                           [](std::uint8_t b) { return b == 0x5A; });
    }

private:
    PixelFormat mFormat;
    std::int32_t mWidth, mHeight, mRowBytes;
    FieldType mFieldType = kFieldType_Progressive;
    std::vector<std::uint8_t> mBuffer;
};

// Bytes of one packed row: four a pixel, or four a pair.
std::int32_t TightRowBytes(PixelFormat format, std::int32_t width) {
    // An odd width rounds up to a whole pair: 5 pixels take 3 pairs, 12 bytes, in 4:2:2 and 20
    // bytes in the four-byte formats.
    return IsPacked422(format) ? (width + 1) / 2 * 4 : width * 4;
}

// Packed frames of the host's own with rows of no padding, or frames made
// by the library; planar frames always as made.
FrameRef TestFrame(bool tight, PixelFormat format, std::int32_t width, std::int32_t height,
                   FieldType fieldType) {
    // Planar formats go to MakeFrame even when tight rows are asked for, since TightRowBytes
    // describes a single packed plane only.
    if (!tight || IsPlanar420(format)) return MakeFrame(format, width, height, fieldType);
    FrameRef frame(new ForeignFrame(format, width, height, TightRowBytes(format, width)));
    // ForeignFrame starts out progressive, so the field type has to be set separately to match
    // what MakeFrame does with its argument.
    frame->SetFieldType(fieldType);
    return frame;
}

TEST(CopyFrameWithFields, ConvertsEveryPairOfFormatsAtTinyAndOddSizesInsideTheirBuffers) {
    const PixelFormat formats[] = {
        kPixelFormat_BGRA_4444_8u,
        kPixelFormat_BGRX_4444_8u,
        kPixelFormat_ARGB_4444_8u,
        kPixelFormat_XRGB_4444_8u,
        kPixelFormat_VUYA_4444_8u,
        kPixelFormat_VUYX_4444_8u_709,
        kPixelFormat_UYVY_422_8u,
        kPixelFormat_YUYV_422_8u_709,
        kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601,
        kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709_FullRange,
    };
    struct Sizes {
        std::int32_t fromWidth, fromHeight, toWidth, toHeight;
    };
    // Covers a single pixel, a change to one row, an odd size kept as it is, mixed enlarging and
    // shrinking, and a plain reduction. A one-row picture has no row in its lower field, yet the
    // copy with the lower field first must still succeed.
    const Sizes sizes[] = {{1, 1, 1, 1}, {1, 2, 3, 1}, {5, 3, 5, 3}, {3, 5, 2, 7}, {7, 6, 4, 2}};
    // Makes fresh frames for every combination and reports only whether the copy succeeded.
    // Picture content is not compared; reads or writes outside a tight frame are left for address
    // sanitising to report.
    const auto copies = [](bool tight, PixelFormat from, PixelFormat to, const Sizes& size,
                           FieldType fieldType) {
        const FrameRef src = TestFrame(tight, from, size.fromWidth, size.fromHeight, fieldType);
        const FrameRef dst = TestFrame(tight, to, size.toWidth, size.toHeight, fieldType);
        return CopyFrameWithFields(src, dst, kRenderQuality_High, fieldType) == FK::kResultOK;
    };
    // Two kinds of frame, ten by ten formats, five sizes and two field types make 2000 copies, so
    // the message spells out the whole combination.
    for (bool tight : {true, false})
        for (PixelFormat from : formats)
            for (PixelFormat to : formats)
                for (const Sizes& size : sizes)
                    for (FieldType fieldType : {kFieldType_Progressive, kFieldType_LowerFieldFirst})
                        EXPECT_TRUE(copies(tight, from, to, size, fieldType))
                            << (tight ? "tight rows, " : "") << from.layout << "/" << from.flags
                            << " to " << to.layout << "/" << to.flags << " from " << size.fromWidth
                            << "x" << size.fromHeight << " field type " << fieldType;
}

TEST(CopyFrameWithFields, RefusesFramesItCannotReadOrWriteAndTouchesNothing) {
    // Sixteen pixels of four bytes need 64 bytes a row, so 63 is one byte short. The raw pointer
    // is kept for calling Untouched, which the frame interface lacks; rowsTooShort owns the object
    // and must live as long as the pointer is used.
    auto* tooShort = new ForeignFrame(kPixelFormat_BGRA_4444_8u, 16, 4, 63);
    const FrameRef rowsTooShort(tooShort);
    const FrameRef nullPixels(new ForeignFrame(kPixelFormat_BGRA_4444_8u, 16, 4, 64, false));
    // 256 bytes a row are enough for sixteen pixels of four floats, so the format is the only
    // ground for refusal.
    const FrameRef device(new ForeignFrame(kPixelFormat_GPU_BGRA_4444_32f, 16, 4, 256));
    const FrameRef zeroWide(new ForeignFrame(kPixelFormat_BGRA_4444_8u, 0, 4, 64));
    const FrameRef negativeTall(new ForeignFrame(kPixelFormat_UYVY_422_8u, 16, -4, 64));
    const FrameRef good = MakeFrame(kPixelFormat_BGRA_4444_8u, 16, 4);
    struct Case {
        const char* what;
        FrameRef src, dst;
    };
    const Case cases[] = {
        {"null source", FrameRef(), good},
        {"null destination", good, FrameRef()},
        {"source without pixels", nullPixels, good},
        {"destination without pixels", good, nullPixels},
        {"source rows shorter than a row", rowsTooShort, good},
        {"destination rows shorter than a row", good, rowsTooShort},
        {"device-format source", device, good},
        {"zero-width source", zeroWide, good},
        {"negative-height destination", good, negativeTall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Refilled for every case, so a change made by one case cannot hide or cause a failure in
        // the next. On this BGRA frame the helper simply writes bytes V, U, Y, A, hence 3, 2, 1, 4
        // below.
        FillYUV(good, 1, 2, 3, 4);
        EXPECT_EQ(CopyFrameWithFields(c.src, c.dst, kRenderQuality_High, kFieldType_Progressive),
                  FK::kResultFailure);
        EXPECT_EQ(Get444(good, 3, 3), (Bytes4{3, 2, 1, 4}));
        // Matters in the two cases that use the short-row frame, as source or as destination; in
        // the others it holds trivially.
        EXPECT_TRUE(tooShort->Untouched());
    }
}

}  // namespace
