// The CPU conversion's decisions without GL: the picture kind, row order,
// chroma reading and channel bytes each layout gives, and the clipping of
// a placed picture to the viewport.
#include "display/ConversionPlan.h"

#include <gtest/gtest.h>

#include "display/FrameLayouts.h"
#include "qrvmediatypes/PixelFormats.h"

namespace {

using namespace qrvmediatypes;
using LP::convert::PictureKind;
using Rect = ZL::ParamRect<CRect>;

constexpr ZL::ParamRect<float> kWhole(0, 0, 1, 1);
const unsigned char kPixels[4] = {};

// The textures of a frame of format and size as the layout table makes
// them (the rows themselves play no part in the plan).
LP::HostTextures TexturesOf(PixelFormat format, int width, int height, bool fieldAlone = false) {
    LP::HostTextures textures;
    textures.layout = LP::FindFrameLayout(format);
    textures.set = fieldAlone ? &textures.layout->field : &textures.layout->picture;
    for (const LP::TextureRule& rule : textures.set->textures) {
        textures.textures[textures.count++] = {
            kPixels, 64, rule.columns.Of(width), rule.planeRows.Of(height), rule.format, rule.type};
    }
    return textures;
}

// A quad placing the picture at viewport (GL pixels).
LP::QuadPlan Placed(Rect viewport, bool nearest = true, bool bilinearChroma = false) {
    LP::QuadPlan quad;
    quad.viewport = viewport;
    quad.nearest = nearest;
    quad.bilinearChroma = bilinearChroma;
    return quad;
}

TEST(ConversionPlanTest, EachLayoutGivesItsKindRowOrderAndChannels) {
    const struct {
        const char* name;
        PixelFormat format;
        PictureKind kind;
        bool bottomUp;
        std::array<int, 4> channelBytes;
        bool converts;
    } cases[] = {
        {"BGRA copies its bytes",
         kPixelFormat_BGRA_4444_8u,
         PictureKind::kPacked444,
         true,
         {2, 1, 0, 3},
         false},
        {"ARGB moves alpha from the first byte",
         kPixelFormat_ARGB_4444_8u,
         PictureKind::kPacked444,
         true,
         {1, 2, 3, 0},
         false},
        {"VUYA is converted from its Y, U, V bytes",
         kPixelFormat_VUYA_4444_8u_709,
         PictureKind::kPacked444,
         true,
         {2, 1, 0, 3},
         true},
        {"UYVY pairs",
         kPixelFormat_UYVY_422_8u,
         PictureKind::kPacked422,
         false,
         {1, 0, 3, 2},
         true},
        {"YUYV pairs",
         kPixelFormat_YUYV_422_8u_709,
         PictureKind::kPacked422,
         false,
         {0, 1, 2, 3},
         true},
        {"planar frame pictures",
         kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601,
         PictureKind::kPlanar420,
         false,
         {},
         true},
        {"planar field pictures",
         kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709,
         PictureKind::kPlanar420Fields,
         false,
         {},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LP::IsCPUConvertible(c.format));
        const auto plan =
            LP::PlanConversion(c.format, Rect(0, 0, 16, 8), TexturesOf(c.format, 16, 8),
                               Placed(Rect(0, 0, 16, 8)), kWhole, Rect(0, 0, 16, 8));
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->job.kind, c.kind);
        EXPECT_EQ(plan->job.planes[0].bottomUp, c.bottomUp);
        if (c.kind == PictureKind::kPacked444 || c.kind == PictureKind::kPacked422)
            EXPECT_EQ(plan->job.channelBytes, c.channelBytes);
        EXPECT_EQ(plan->job.colour.identity, !c.converts);
    }
    EXPECT_FALSE(LP::IsCPUConvertible(kPixelFormat_GPU_BGRA_4444_16f)) << "a device format";
}

TEST(ConversionPlanTest, APictureIsClippedToTheViewportTopRowFirst) {
    const PixelFormat format = kPixelFormat_BGRX_4444_8u;
    const auto textures = TexturesOf(format, 40, 30);
    // Placed from x -10 to 30 and from GL row -5 to 25 of a 20 x 20 view:
    // the left 10 columns, the top 5 rows and the bottom 5 rows lie outside.
    const auto plan = LP::PlanConversion(format, Rect(0, 0, 40, 30), textures,
                                         Placed(Rect(-10, -5, 30, 25)), kWhole, Rect(0, 0, 20, 20));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->job.outputWidth, 40);
    EXPECT_EQ(plan->job.outputHeight, 30);
    EXPECT_EQ(plan->job.clipLeft, 10);
    EXPECT_EQ(plan->job.clipRight, 30);
    EXPECT_EQ(plan->job.clipTop, 5) << "output rows count down from the picture's top";
    EXPECT_EQ(plan->job.clipBottom, 25);
    EXPECT_EQ(plan->target, Rect(0, 0, 20, 20));

    EXPECT_FALSE(LP::PlanConversion(format, Rect(0, 0, 40, 30), textures,
                                    Placed(Rect(20, 0, 60, 30)), kWhole, Rect(0, 0, 20, 20)))
        << "nothing of a picture right of the view is visible";
}

TEST(ConversionPlanTest, PlanarChromaIsReadAtItsSitingOnlyWhenTheQuadSaysSo) {
    const PixelFormat mpeg2 = kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601;
    const auto textures = TexturesOf(mpeg2, 16, 8);
    const auto nearest = LP::PlanConversion(mpeg2, Rect(0, 0, 16, 8), textures,
                                            Placed(Rect(0, 0, 16, 8)), kWhole, Rect(0, 0, 16, 8));
    ASSERT_TRUE(nearest);
    EXPECT_FALSE(nearest->job.sited.on);
    EXPECT_EQ(nearest->job.filter, LP::convert::Filter::kNearest);
    const auto sited =
        LP::PlanConversion(mpeg2, Rect(0, 0, 16, 8), textures,
                           Placed(Rect(0, 0, 16, 8), true, true), kWhole, Rect(0, 0, 16, 8));
    ASSERT_TRUE(sited);
    ASSERT_TRUE(sited->job.sited.on);
    // MPEG-2 chroma sits on the even luma columns: luma column 4's centre
    // (s = 4.5 / 16) reads chroma sample 2 exactly, with chroma centres
    // counted from 0.
    EXPECT_NEAR(4.5 / 16 * sited->job.sited.scaleX + sited->job.sited.offsetX, 2.0, 1e-6);
}

}  // namespace
