// Choosing the nearest drawable pixel format and a packed 4:4:4 format with alpha.
#include <gtest/gtest.h>

#include <vector>

#include "qrvmediatypes/PixelFormatFlags.h"
#include "qrvmediatypes/PixelFormatSelection.h"
#include "qrvmediatypes/PixelFormats.h"

namespace {

using namespace qrvmediatypes;
using Formats = std::vector<PixelFormat>;

// The formats a display with 4:4:4 and 4:2:2 programs (but no planar ones)
// draws from host memory.
const Formats kDrawable = {
    kPixelFormat_BGRA_4444_8u,     kPixelFormat_BGRX_4444_8u,     kPixelFormat_ARGB_4444_8u,
    kPixelFormat_XRGB_4444_8u,     kPixelFormat_VUYA_4444_8u,     kPixelFormat_VUYX_4444_8u,
    kPixelFormat_VUYA_4444_8u_709, kPixelFormat_VUYX_4444_8u_709, kPixelFormat_UYVY_422_8u,
    kPixelFormat_UYVY_422_8u_709,  kPixelFormat_YUYV_422_8u,      kPixelFormat_YUYV_422_8u_709,
};

// Asks for the nearest format when the source offers nothing but the wanted format itself. The
// source list then cannot favour another candidate, so the answer rests on the candidates and the
// quality.
PixelFormat Nearest(PixelFormat format, const Formats& candidates,
                    RenderQuality quality = kRenderQuality_Medium) {
    return SelectNearestPixelFormat({format}, format, candidates, quality, true);
}

TEST(SelectNearestPixelFormat, KeepsADrawableFormatAndAnswersTheFormatWithoutCandidates) {
    for (PixelFormat pf : kDrawable) EXPECT_EQ(Nearest(pf, kDrawable), pf);
    // With no candidates there is nothing to choose from, and the wanted format comes back
    // although it was not offered as drawable.
    EXPECT_EQ(Nearest(kPixelFormat_UYVY_422_8u, {}), kPixelFormat_UYVY_422_8u);
}

TEST(SelectNearestPixelFormat, PrefersAFormatTheSourceAlreadyHas) {
    const Formats candidates = {kPixelFormat_BGRX_4444_8u, kPixelFormat_VUYX_4444_8u};
    // The two calls differ in their last argument alone. With true, BGRX wins because the source
    // already has it, although VUYX would keep the YUV model of the wanted UYVY.
    EXPECT_EQ(
        SelectNearestPixelFormat({kPixelFormat_UYVY_422_8u, kPixelFormat_BGRX_4444_8u},
                                 kPixelFormat_UYVY_422_8u, candidates, kRenderQuality_Medium, true),
        kPixelFormat_BGRX_4444_8u);
    // With false the source's own BGRX earns no preference, and the candidate nearest to UYVY
    // wins: VUYX, which is YUV as well.
    EXPECT_EQ(SelectNearestPixelFormat({kPixelFormat_UYVY_422_8u, kPixelFormat_BGRX_4444_8u},
                                       kPixelFormat_UYVY_422_8u, candidates, kRenderQuality_Medium,
                                       false),
              kPixelFormat_VUYX_4444_8u);
}

// The format with the BT.2020 matrix in place of its own.
PixelFormat WithBT2020(PixelFormat format) {
    return {format.layout, format.flags | flagword::kBT2020};
}

TEST(SelectNearestPixelFormat, ChoosesTheLeastLossyCandidate) {
    struct Case {
        PixelFormat format;
        Formats candidates;
        // Quality is part of the case because it shifts the weights: the same VUYX source with the
        // same two candidates goes to UYVY at medium quality and to BGRX at high.
        RenderQuality quality;
        PixelFormat expected;
    };
    // Where a case is about a single property, the expected format mostly stands after the wrong
    // one, so that simply taking the first candidate would fail. For a VUYA source, for example,
    // BGRX is listed before the expected BGRA.
    const Case cases[] = {
        // Planar frames without planar programs: the smallest lossless YUV format, same matrix and
        // range.
        {kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, kDrawable, kRenderQuality_Medium,
         kPixelFormat_UYVY_422_8u},
        {kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709, kDrawable, kRenderQuality_Max,
         kPixelFormat_UYVY_422_8u_709},
        // Only RGB drawable: alpha is kept when the source has it, not added when it does not.
        {kPixelFormat_VUYA_4444_8u,
         {kPixelFormat_BGRX_4444_8u, kPixelFormat_BGRA_4444_8u},
         kRenderQuality_Medium,
         kPixelFormat_BGRA_4444_8u},
        {kPixelFormat_UYVY_422_8u,
         {kPixelFormat_BGRA_4444_8u, kPixelFormat_BGRX_4444_8u},
         kRenderQuality_Medium,
         kPixelFormat_BGRX_4444_8u},
        // Dropping alpha beats everything, even a change of colour model.
        {kPixelFormat_VUYA_4444_8u_709,
         {kPixelFormat_VUYX_4444_8u_709, kPixelFormat_UYVY_422_8u_709, kPixelFormat_ARGB_4444_8u},
         kRenderQuality_Draft,
         kPixelFormat_ARGB_4444_8u},
        // Losing chroma resolution is cheap at low quality and expensive at high quality.
        {kPixelFormat_VUYX_4444_8u,
         {kPixelFormat_UYVY_422_8u, kPixelFormat_BGRX_4444_8u},
         kRenderQuality_Medium,
         kPixelFormat_UYVY_422_8u},
        {kPixelFormat_VUYX_4444_8u,
         {kPixelFormat_UYVY_422_8u, kPixelFormat_BGRX_4444_8u},
         kRenderQuality_High,
         kPixelFormat_BGRX_4444_8u},
        // Precision: a 32-bit float frame keeps its bits at high quality.
        {kPixelFormat_GPU_BGRA_4444_32f,
         {kPixelFormat_BGRA_4444_8u, kPixelFormat_GPU_BGRA_4444_16f},
         kRenderQuality_High,
         kPixelFormat_GPU_BGRA_4444_16f},
        // The matrix and the range are kept when a candidate has them.
        {kPixelFormat_YUYV_422_8u_709,
         {kPixelFormat_UYVY_422_8u, kPixelFormat_UYVY_422_8u_709},
         kRenderQuality_Medium,
         kPixelFormat_UYVY_422_8u_709},
        {kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601_FullRange,
         {kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709_FullRange,
          kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601},
         kRenderQuality_Medium,
         kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601},
        {WithBT2020(kPixelFormat_UYVY_422_8u),
         {kPixelFormat_UYVY_422_8u, WithBT2020(kPixelFormat_YUYV_422_8u)},
         kRenderQuality_Medium,
         WithBT2020(kPixelFormat_YUYV_422_8u)},
    };
    for (const Case& c : cases) {
        // Layout and flags are printed in hex because a format has no name at run time; the stream
        // goes back to decimal for the quality.
        SCOPED_TRACE(testing::Message() << std::hex << c.format.layout << "/" << c.format.flags
                                        << " quality " << std::dec << c.quality);
        EXPECT_EQ(Nearest(c.format, c.candidates, c.quality), c.expected);
    }
}

TEST(Select4444PixelFormat, GivesAPacked444FormatThatKeepsBlendedAlpha) {
    // A mix of packed 4:4:4, 4:2:2, planar, float and 12-bit formats, with and without alpha, so
    // that the rules below are tried both on formats that can stay and on formats that must
    // change.
    const Formats all = {
        kPixelFormat_BGRA_4444_8u,
        kPixelFormat_BGRX_4444_8u,
        kPixelFormat_ARGB_4444_8u,
        kPixelFormat_XRGB_4444_8u,
        kPixelFormat_VUYA_4444_8u,
        kPixelFormat_VUYX_4444_8u_709,
        kPixelFormat_UYVY_422_8u,
        kPixelFormat_YUYV_422_8u_709,
        kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601,
        kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_709_FullRange,
        kPixelFormat_GPU_BGRA_4444_16f,
        kPixelFormat_GPU_BGRX_4444_32f,
        kPixelFormat_RGB_444_12u_HLG,
    };
    for (PixelFormat pf : all) {
        // The rules must hold at both ends of the quality scale, since quality may change which
        // format is nearest but not whether the result is packed or keeps its alpha.
        for (RenderQuality quality :
             {kRenderQuality_Draft, kRenderQuality_High, kRenderQuality_Max}) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << pf.layout << "/" << pf.flags << " quality " << quality);
            const PixelFormat chosen = Select4444PixelFormat(pf, quality);
            EXPECT_TRUE(IsPacked444BottomUp(chosen));
            // Equality works in both directions: blended alpha may not be lost, and a format
            // without it may not gain it.
            EXPECT_EQ(IsBlended(chosen), IsBlended(pf));
            if (IsPacked444BottomUp(pf)) {
                // A format that already qualifies is returned as it is, so BGRA may not turn into
                // ARGB even though both would meet the two checks above.
                EXPECT_EQ(chosen, pf);
            }
        }
    }
    // The loop accepts any packed format with the right alpha; these two calls pin the exact
    // answer. A YUV source without alpha becomes BGRX even at the highest quality.
    EXPECT_EQ(Select4444PixelFormat(kPixelFormat_UYVY_422_8u, kRenderQuality_Max),
              kPixelFormat_BGRX_4444_8u);
    // The 16-bit float source drops to 8 bits per channel, because the result has to be a packed
    // host format, but its alpha is kept.
    EXPECT_EQ(Select4444PixelFormat(kPixelFormat_GPU_BGRA_4444_16f, kRenderQuality_Max),
              kPixelFormat_BGRA_4444_8u);
}

}  // namespace
