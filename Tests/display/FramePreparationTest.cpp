// What the host path of frame preparation decides for a frame.
#include "display/FramePreparation.h"

#include <gtest/gtest.h>

#include "qrvmediatypes/PixelFormats.h"

namespace {

using namespace qrvmediatypes;

// Each case feeds one frame description to PlanHostPreparation and compares the returned plan
// field by field. The cases vary size limit, format, field order and quality, since together these
// decide whether the frame is kept, copied or deinterlaced.
TEST(FramePreparationTest, FramesAreKeptConvertedScaledOrDeinterlacedAsTheyNeed) {
    // UYVY is listed, so a copy in the cases below comes from size or deinterlacing, not from a
    // format that can't be drawn.
    const std::vector<PixelFormat> hostFormats = {
        kPixelFormat_BGRA_4444_8u, kPixelFormat_BGRX_4444_8u, kPixelFormat_UYVY_422_8u};
    // In the scaled case the width sets the factor: 4096 / 5000 = 0.8192, and 3000 * 0.8192 =
    // 2457.6 gives 2458 rows. In the interlaced cases fieldDisplay 0 asks for the first field in
    // time and 1 for the second, while the expected field is a position, with 1 the lower. So the
    // second field of an upper-first frame and the first field of a lower-first frame both give 1.
    const struct {
        const char* name;
        PixelFormat format;
        int width, height;
        FieldType fieldType;
        int fieldDisplay;
        RenderQuality quality;
        std::uint32_t maxTexture;
        LP::HostPreparation expected;
    } cases[] = {
        {"a listed format that fits is drawn as it is",
         kPixelFormat_UYVY_422_8u,
         1920,
         1080,
         kFieldType_Progressive,
         2,
         kRenderQuality_High,
         16384,
         {kPixelFormat_UYVY_422_8u, 1920, 1080, true, kFieldType_Progressive, false, 0}},
        {"too large for a texture: scaled into a 4:4:4 format",
         kPixelFormat_UYVY_422_8u,
         5000,
         3000,
         kFieldType_Progressive,
         2,
         kRenderQuality_Medium,
         4096,
         {kPixelFormat_BGRX_4444_8u, 4096, 2458, false, kFieldType_Progressive, false, 0}},
        {"first field at the highest quality: the field-aware copy is the deinterlace",
         kPixelFormat_UYVY_422_8u,
         720,
         480,
         kFieldType_UpperFieldFirst,
         0,
         kRenderQuality_Max,
         16384,
         {kPixelFormat_BGRX_4444_8u, 720, 480, false, kFieldType_Progressive, false, 0}},
        {"second field at the highest quality: copied, then the lower field kept",
         kPixelFormat_UYVY_422_8u,
         720,
         480,
         kFieldType_UpperFieldFirst,
         1,
         kRenderQuality_Max,
         16384,
         {kPixelFormat_BGRX_4444_8u, 720, 480, false, kFieldType_UpperFieldFirst, true, 1}},
        {"a 4:4:4 frame is deinterlaced in place",
         kPixelFormat_BGRA_4444_8u,
         720,
         576,
         kFieldType_LowerFieldFirst,
         0,
         kRenderQuality_Max,
         16384,
         {kPixelFormat_BGRA_4444_8u, 720, 576, true, kFieldType_LowerFieldFirst, true, 1}},
        {"below the highest quality the field is chosen while drawing",
         kPixelFormat_UYVY_422_8u,
         720,
         480,
         kFieldType_UpperFieldFirst,
         0,
         kRenderQuality_High,
         16384,
         {kPixelFormat_UYVY_422_8u, 720, 480, true, kFieldType_UpperFieldFirst, false, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LP::HostPreparation plan =
            LP::PlanHostPreparation(c.format, c.width, c.height, c.fieldType, c.fieldDisplay,
                                    c.quality, hostFormats, c.maxTexture);
        EXPECT_EQ(plan.format, c.expected.format);
        EXPECT_EQ(plan.width, c.expected.width);
        EXPECT_EQ(plan.height, c.expected.height);
        EXPECT_EQ(plan.keep, c.expected.keep);
        EXPECT_EQ(plan.fieldType, c.expected.fieldType);
        EXPECT_EQ(plan.deinterlace, c.expected.deinterlace);
        // The field has a meaning only when a deinterlace is planned. Elsewhere the 0 in the table
        // is a filler and isn't compared.
        if (plan.deinterlace) {
            EXPECT_EQ(plan.field, c.expected.field);
        }
    }
}

}  // namespace
