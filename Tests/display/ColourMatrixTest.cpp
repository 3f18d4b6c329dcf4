// The colour matrices against matrices derived from the published
// coefficients, for both standards and both ranges.
#include "display/ColourMatrix.h"

#include <gtest/gtest.h>

#include "qrvmediatypes/PixelFormats.h"
#include "support/ReferenceColour.h"

namespace {

TEST(ColourMatrixTest, EveryStandardAndRangeMatchesThePublishedCoefficients) {
    for (const bool bt709 : {false, true}) {
        for (const bool videoRange : {false, true}) {
            SCOPED_TRACE(std::string(bt709 ? "BT.709" : "BT.601") +
                         (videoRange ? " video range" : " full range"));
            const LP::ColourMatrix& actual = LP::GetColourMatrix(bt709, videoRange);
            const lptest::DerivedMatrix expected = lptest::DeriveMatrix(bt709, videoRange);
            const std::array<float, 3>* rows[] = {&actual.red, &actual.green, &actual.blue};
            for (int c = 0; c < 3; ++c) {
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR((*rows[c])[k], expected.weights[c][k], 2e-6) << c << "," << k;
            }
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual.bias[k], expected.bias[k], 1e-7);
        }
    }
}

TEST(ColourMatrixTest, FormatFlagsSelectTheMatrix) {
    using namespace qrvmediatypes;
    const struct {
        PixelFormat format;
        const LP::ColourMatrix* expected;
    } cases[] = {
        {kPixelFormat_UYVY_422_8u, &LP::GetColourMatrix(false, true)},
        {kPixelFormat_UYVY_422_8u_709, &LP::GetColourMatrix(true, true)},
        {kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601_FullRange,
         &LP::GetColourMatrix(false, false)},
        {kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709_FullRange,
         &LP::GetColourMatrix(true, false)},
        {kPixelFormat_VUYA_4444_8u_709, &LP::GetColourMatrix(true, true)},
    };
    for (const auto& c : cases) EXPECT_EQ(&LP::GetColourMatrix(c.format), c.expected);
}

}  // namespace
