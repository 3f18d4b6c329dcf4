// Implements the derivation of the Y'CbCr conversions.
#include "qrvmediatypes/ColourStandards.h"

#include <cmath>

#include "qrvmediatypes/PixelFormatFlags.h"

namespace qrvmediatypes {

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// The 8-bit quantisation levels, scaled by 2^(n−8) for n bits.
constexpr double kVideoBlack = 16.0;
constexpr double kVideoLumaSteps = 219.0;
constexpr double kVideoChromaSteps = 224.0;

// Where each of Y, Cb, Cr puts 0 and how many codes span one unit of
// E'Y, E'Pb, E'Pr.
struct Quantisation {
    std::array<double, 3> zero;
    std::array<double, 3> steps;
};

// Example: 10-bit video range has scale 4, so black sits at 64 with 876 luma steps, and chroma
// zero at 512 with 896 steps.
Quantisation QuantisationOf(SampleCoding coding) {
    const double scale = std::ldexp(1.0, coding.bits - 8);
    const double chromaZero = std::ldexp(1.0, coding.bits - 1);
    if (coding.videoRange) {
        return {{kVideoBlack * scale, chromaZero, chromaZero},
                {kVideoLumaSteps * scale, kVideoChromaSteps * scale, kVideoChromaSteps * scale}};
    }
    // For 8 bits this is 255 steps for luma and chroma alike, while chroma zero stays at the whole
    // code 128.
    const double full = std::ldexp(1.0, coding.bits) - 1.0;
    return {{0.0, chromaZero, chromaZero}, {full, full, full}};
}

// E'R, E'G, E'B from E'Y, E'Pb, E'Pr.
Matrix YPbPrToRGB(LumaWeights w) {
    // Red and blue come straight from their colour differences. Green is what remains of E'Y after
    // both shares, divided by kg, so kr + kb must stay below 1.
    const double kg = 1.0 - w.kr - w.kb;
    return {{{1.0, 0.0, 2.0 * (1.0 - w.kr)},
             {1.0, -2.0 * w.kb * (1.0 - w.kb) / kg, -2.0 * w.kr * (1.0 - w.kr) / kg},
             {1.0, 2.0 * (1.0 - w.kb), 0.0}}};
}

// E'Y, E'Pb, E'Pr from E'R, E'G, E'B.
Matrix RGBToYPbPr(LumaWeights w) {
    const double kg = 1.0 - w.kr - w.kb;
    // B' − Y' spans ±(1 − kb), and this factor brings it to ±0.5; pr does the same for red.
    const double pb = 0.5 / (1.0 - w.kb);
    const double pr = 0.5 / (1.0 - w.kr);
    // The luma row sums to 1 and each chroma row to 0, so greys carry no chroma.
    return {{{w.kr, kg, w.kb},
             {-w.kr * pb, -kg * pb, (1.0 - w.kb) * pb},
             {(1.0 - w.kr) * pr, -kg * pr, -w.kb * pr}}};
}

// The floating-point component types also take the default of 8.
int BitsOf(PixelFormat format) {
    switch (static_cast<ComponentType>(GetComponentType(format))) {
        case ComponentType::k10u:
            return 10;
        case ComponentType::k12u:
            return 12;
        default:
            return 8;
    }
}

}  // namespace

LumaWeights WeightsOf(ColourStandard standard) {
    switch (standard) {
        case ColourStandard::kBT709:
            return {0.2126, 0.0722};
        case ColourStandard::kBT2020NonConstant:
            return {0.2627, 0.0593};
        // Leaves the switch for the shared return, which also serves values outside the
        // enumeration.
        case ColourStandard::kBT601:
            break;
    }
    return {0.299, 0.114};
}

YCbCrTransform DeriveYCbCrToRGB(SampleCoding coding, double codeStep) {
    const Quantisation q = QuantisationOf(coding);
    const Matrix normalised = YPbPrToRGB(WeightsOf(coding.standard));
    YCbCrTransform transform;
    for (int j = 0; j < 3; ++j) {
        transform.offset[j] = q.zero[j] * codeStep;
        // Columns belong to samples here, so each is divided by its own sample's steps. With 8-bit
        // video range and codeStep 1, luma code 235 gives (235 − 16) / 219 = 1.
        for (int i = 0; i < 3; ++i)
            transform.matrix[i][j] = normalised[i][j] / (q.steps[j] * codeStep);
    }
    return transform;
}

YCbCrTransform DeriveRGBToYCbCr(SampleCoding coding, double codeStep) {
    const Quantisation q = QuantisationOf(coding);
    const Matrix normalised = RGBToYPbPr(WeightsOf(coding.standard));
    YCbCrTransform transform;
    for (int i = 0; i < 3; ++i) {
        transform.offset[i] = q.zero[i] * codeStep;
        // Samples are the rows in this direction, so the steps multiply by row i. White gives 219
        // + 16 = 235 in 8-bit video range with codeStep 1.
        for (int j = 0; j < 3; ++j)
            transform.matrix[i][j] = normalised[i][j] * q.steps[i] * codeStep;
    }
    return transform;
}

ColourStandard ColourStandardOf(PixelFormat format) {
    // Tested first because a flag word with both bits set reads as BT.2020.
    if (IsBT2020(format)) return ColourStandard::kBT2020NonConstant;
    return IsBT709(format) ? ColourStandard::kBT709 : ColourStandard::kBT601;
}

SampleCoding SampleCodingOf(PixelFormat format) {
    return {ColourStandardOf(format), IsVideoRange(format), BitsOf(format)};
}

}  // namespace qrvmediatypes
