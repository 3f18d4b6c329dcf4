// The programs' colour matrices against the reference derived from the
// published weights: every YUV format the programs draw, and deeper
// samples in texels of their own depth.
#include "display/ColourMatrix.h"

#include <gtest/gtest.h>

#include <string>

#include "programs/FrameFamilies.h"
#include "qrvmediatypes/PixelFormatFlags.h"
#include "support/ReferenceColour.h"

namespace {

using namespace qrvmediatypes;

// The matrix under test keeps its rows as separate red, green and blue members while the reference
// is indexed by row, so pointers line the two up. A failure prints the row and column of the
// weight. The bias is held to a tighter tolerance than the weights, 1e-7 against 2e-6.
void ExpectMatrix(const LP::ColourMatrix& actual, const lptest::DerivedMatrix& expected) {
    const std::array<float, 3>* rows[] = {&actual.red, &actual.green, &actual.blue};
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR((*rows[c])[k], expected.weights[c][k], 2e-6) << c << "," << k;
    }
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual.bias[k], expected.bias[k], 1e-7) << k;
}

TEST(ColourMatrixTest, EveryYUVFormatOfTheProgramsGetsItsStandardsMatrix) {
    // Counts the formats compared, so the test cannot pass with an empty table or one whose
    // formats are all skipped.
    int formats = 0;
    for (const LP::FrameFamily& family : LP::kFrameFamilies) {
        for (const LP::FrameProgram& program : family.programs) {
            for (const PixelFormat format : program.formats) {
                // The reference is derived from YUV weights and range only, so other formats have
                // nothing to be compared with.
                if (!IsYUV(format)) continue;
                SCOPED_TRACE(std::string(program.name) + " " + std::to_string(format.flags));
                ExpectMatrix(LP::GetColourMatrix(format),
                             lptest::DeriveMatrix(IsBT709(format), IsVideoRange(format)));
                ++formats;
            }
        }
    }
    EXPECT_GT(formats, 0);
}

TEST(ColourMatrixTest, DeeperSamplesInTexelsOfTheirOwnDepthKeepTheirLevels) {
    const struct {
        const char* name;
        SampleCoding coding;
        lptest::YCbCrCoding reference;
    } cases[] = {
        {"BT.2020 10-bit video range",
         {ColourStandard::kBT2020NonConstant, true, 10},
         {lptest::kBT2020Weights, true, 10}},
        {"BT.709 10-bit full range",
         {ColourStandard::kBT709, false, 10},
         {lptest::kBT709Weights, false, 10}},
        {"BT.601 12-bit video range",
         {ColourStandard::kBT601, true, 12},
         {lptest::kBT601Weights, true, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is the step between neighbouring codes once a texel is read as 0 to
        // 1: 1/1023 for 10 bits, 1/4095 for 12. It follows each case's own bit count, so the top
        // code reads as exactly 1.0.
        ExpectMatrix(LP::DeriveColourMatrix(c.coding, 1.0 / ((1 << c.coding.bits) - 1)),
                     lptest::DeriveMatrix(c.reference));
    }
}

}  // namespace
