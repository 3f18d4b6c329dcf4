// The derived Y'CbCr conversions against the reference that solves the
// standards' equations, for every standard, range, depth and code step;
// the anchors of each range exact, neutral greys exactly neutral.
#include "qrvmediatypes/ColourStandards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qrvmediatypes/PixelFormats.h"
#include "support/ReferenceColour.h"

namespace {

using namespace qrvmediatypes;

// One coding to test. The standard is handed to the derivation under test and the weights to the
// reference, so both must describe the same standard or the comparison fails for no fault of the
// conversion.
struct Case {
    const char* name;
    ColourStandard standard;
    lptest::LumaWeights weights;
    bool videoRange;
    int bits;
};

// Crosses three standards with two ranges and three depths, which gives 18 cases. A standard added
// to the table is picked up by each test that loops over this list.
std::vector<Case> Cases() {
    const struct {
        const char* name;
        ColourStandard standard;
        lptest::LumaWeights weights;
    } standards[] = {
        {"BT.601", ColourStandard::kBT601, lptest::kBT601Weights},
        {"BT.709", ColourStandard::kBT709, lptest::kBT709Weights},
        {"BT.2020", ColourStandard::kBT2020NonConstant, lptest::kBT2020Weights},
    };
    std::vector<Case> cases;
    for (const auto& s : standards)
        for (bool video : {true, false})
            for (int bits : {8, 10, 12})
                cases.push_back({s.name, s.standard, s.weights, video, bits});
    return cases;
}

// std::to_string prints six decimals, so a step of 1/65535 shows as 0.000015 in the trace.
std::string Describe(const Case& c, double step) {
    return std::string(c.name) + (c.videoRange ? " video" : " full") + " range, " +
           std::to_string(c.bits) + " bits, code step " + std::to_string(step);
}

// The code steps a consumer sees: codes themselves, texels of the
// samples' own depth, and the low bits of 16-bit texels.
std::vector<double> CodeSteps(int bits) {
    // For 8 bits the steps are 1, 1/255 and 1/65535, so code 235 is seen as 235, about 0.9216 or
    // about 0.0036.
    return {1.0, 1.0 / (std::ldexp(1.0, bits) - 1.0), 1.0 / 65535.0};
}

// matrix · (samples − offset): a decoding's R'G'B'.
std::array<double, 3> Decoded(const YCbCrTransform& t, const std::array<double, 3>& samples) {
    // The sums below accumulate into this array, so it has to start at zero. The offset is taken
    // off before the matrix is applied and must therefore be in the same stepped units as the
    // samples.
    std::array<double, 3> rgb{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rgb[i] += t.matrix[i][j] * (samples[j] - t.offset[j]);
    return rgb;
}

// matrix · rgb + offset: an encoding's samples.
std::array<double, 3> Encoded(const YCbCrTransform& t, const std::array<double, 3>& rgb) {
    // Starting from the offset adds it once per sample, after the matrix; Decoded removes it
    // before its matrix.
    std::array<double, 3> samples = t.offset;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) samples[i] += t.matrix[i][j] * rgb[j];
    return samples;
}

// R'G'B' of codes, each seen as code × step.
std::array<double, 3> Decode(const YCbCrTransform& t, std::array<double, 3> codes, double step) {
    // The codes are a copy, so scaling them here leaves the caller's table intact for the next
    // step.
    for (double& code : codes) code *= step;
    return Decoded(t, codes);
}

TEST(ColourStandardsTest, DecodingMatchesTheStandardsEquationsForEveryCoding) {
    for (const Case& c : Cases()) {
        // The factor is 1, 4 or 16 for 8, 10 or 12 bits: the 8-bit code 162 becomes 648 at 10
        // bits, where the top code is 1023.
        const double scale = std::ldexp(1.0, c.bits - 8);
        const double top = std::ldexp(1.0, c.bits) - 1.0;
        // The 75 % bars in 8-bit codes, scaled to the depth, and the corners
        // of the code cube.
        const std::vector<std::array<double, 3>> samples = {
            {162 * scale, 44 * scale, 142 * scale},
            {131 * scale, 156 * scale, 44 * scale},
            {84 * scale, 184 * scale, 198 * scale},
            {35 * scale, 212 * scale, 114 * scale},
            {0, 0, 0},
            {top, top, top},
            {top, 0, top},
            {0, top, 0},
        };
        // The reference works on plain codes and knows nothing of the step, so one coding serves
        // all steps and the expected colour must not change with them.
        const lptest::YCbCrCoding reference{c.weights, c.videoRange, c.bits};
        for (double step : CodeSteps(c.bits)) {
            SCOPED_TRACE(Describe(c, step));
            const YCbCrTransform t = DeriveYCbCrToRGB({c.standard, c.videoRange, c.bits}, step);
            for (const auto& s : samples) {
                const auto expected = lptest::DecodeToRGB(s[0], s[1], s[2], reference);
                const auto actual = Decode(t, s, step);
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_NEAR(actual[ch], expected[ch], 1e-12)
                        << "codes " << s[0] << "," << s[1] << "," << s[2] << " channel " << ch;
            }
        }
    }
}

// Checks the encoder against the reference and then feeds its unrounded samples to the decoder, so
// the round trip shows the two transforms to be inverses without any quantisation error.
TEST(ColourStandardsTest, EncodingInvertsDecodingAndMatchesTheStandardsEquations) {
    const std::vector<std::array<double, 3>> colours = {
        {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.75, 0.75, 0}, {0.2, 0.5, 0.9}};
    for (const Case& c : Cases()) {
        const lptest::YCbCrCoding reference{c.weights, c.videoRange, c.bits};
        for (double step : CodeSteps(c.bits)) {
            SCOPED_TRACE(Describe(c, step));
            const SampleCoding coding{c.standard, c.videoRange, c.bits};
            const YCbCrTransform encode = DeriveRGBToYCbCr(coding, step);
            const YCbCrTransform decode = DeriveYCbCrToRGB(coding, step);
            for (const auto& rgb : colours) {
                const auto expected = lptest::EncodeFromRGB(rgb[0], rgb[1], rgb[2], reference);
                const auto samples = Encoded(encode, rgb);
                // Dividing by the step turns samples back into codes. These reach 4095 at 12 bits,
                // where double rounding alone is close to 1e-12, hence a wider tolerance than for
                // colours between 0 and 1.
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(samples[i] / step, expected[i], 1e-9) << "sample " << i;
                const auto back = Decoded(decode, samples);
                for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], rgb[i], 1e-12) << "channel " << i;
            }
        }
    }
}

TEST(ColourStandardsTest, EachRangesBlackAndWhiteAreExactAndGreysExactlyNeutral) {
    for (const Case& c : Cases()) {
        const double scale = std::ldexp(1.0, c.bits - 8);
        const double top = std::ldexp(1.0, c.bits) - 1.0;
        // At 10 bits, video range runs from 64 to 940 and full range from 0 to 1023; neutral
        // chroma is 512 in both.
        const double black = c.videoRange ? 16 * scale : 0.0;
        const double white = c.videoRange ? 235 * scale : top;
        const double chromaZero = 128 * scale;
        for (double step : CodeSteps(c.bits)) {
            SCOPED_TRACE(Describe(c, step));
            const YCbCrTransform t = DeriveYCbCrToRGB({c.standard, c.videoRange, c.bits}, step);
            // Whole numbers this small are exact in a double, so the loop visits each code
            // including the top one. In video range that also covers codes below black and above
            // white.
            for (double y = 0; y <= top; ++y) {
                const auto rgb = Decode(t, {y, chromaZero, chromaZero}, step);
                // Equality is exact, without tolerance. It holds when the stepped neutral chroma
                // equals the offset bit for bit, so that both chroma terms vanish, and the three
                // matrix rows share one luma coefficient. A mismatch ends the whole test at once
                // instead of reporting thousands of codes.
                ASSERT_EQ(rgb[0], rgb[1]) << "luma " << y;
                ASSERT_EQ(rgb[1], rgb[2]) << "luma " << y;
            }
            // Checking the first channel is enough, as the loop above has already found all three
            // equal at these codes.
            EXPECT_NEAR(Decode(t, {black, chromaZero, chromaZero}, step)[0], 0.0, 1e-12);
            EXPECT_NEAR(Decode(t, {white, chromaZero, chromaZero}, step)[0], 1.0, 1e-12);
        }
    }
}

// The last row adds the BT.2020 flag to a format that reads as BT.601 in the first row, so the
// flag has to win over that result.
TEST(ColourStandardsTest, FormatsNameTheirStandardRangeAndDepth) {
    const struct {
        PixelFormat format;
        ColourStandard standard;
        bool videoRange;
    } cases[] = {
        {kPixelFormat_UYVY_422_8u, ColourStandard::kBT601, true},
        {kPixelFormat_UYVY_422_8u_709, ColourStandard::kBT709, true},
        {kPixelFormat_VUYA_4444_8u_709, ColourStandard::kBT709, true},
        {kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601_FullRange, ColourStandard::kBT601,
         false},
        {kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709_FullRange, ColourStandard::kBT709,
         false},
        {{kPixelFormat_UYVY_422_8u.layout, kPixelFormat_UYVY_422_8u.flags | flagword::kBT2020},
         ColourStandard::kBT2020NonConstant,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format.flags);
        const SampleCoding coding = SampleCodingOf(c.format);
        EXPECT_EQ(coding.standard, c.standard);
        EXPECT_EQ(coding.videoRange, c.videoRange);
        EXPECT_EQ(coding.bits, 8);
    }
}

}  // namespace
