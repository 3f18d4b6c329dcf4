// The Y'CbCr colour standards and the conversions between their sample
// codes and R'G'B', derived from each standard's luma weights and the
// quantisation of its samples. Every YUV conversion of the suite (the
// display's programs, the host-side frame copies) takes its matrix from
// here.
#pragma once

#include <array>

#include "qrvmediatypes/PixelFormat.h"

namespace qrvmediatypes {

// The matrix of Y'CbCr samples.
enum class ColourStandard {
    kBT601,
    kBT709,
    // Non-constant luminance Y'CbCr.
    kBT2020NonConstant,
};

// E'Y = Kr E'R + (1 − Kr − Kb) E'G + Kb E'B.
struct LumaWeights {
    double kr, kb;
};

// ITU-R BT.601: Kr 0.299, Kb 0.114. ITU-R BT.709: Kr 0.2126, Kb 0.0722.
// ITU-R BT.2020: Kr 0.2627, Kb 0.0593.
LumaWeights WeightsOf(ColourStandard standard);

// How a picture's Y'CbCr samples are coded. With n bits and s = 2^(n−8),
// video range puts black at luma 16 s and white at 235 s, and chroma zero
// at 128 s with 224 s steps between −0.5 and 0.5 (the quantisation of
// BT.601, BT.709 and BT.2020); full range spreads luma over 2^n − 1
// steps from 0 and chroma over 2^n − 1 steps around 2^(n−1) (ITU-T
// H.273, video full range).
struct SampleCoding {
    ColourStandard standard = ColourStandard::kBT601;
    bool videoRange = true;
    int bits = 8;
};

// A conversion between samples (each code times a code step) and R'G'B'
// on 0..1 (white 1): rows R, G, B and columns Y, Cb, Cr to R'G'B', or the
// other way round, as each function says.
struct YCbCrTransform {
    std::array<std::array<double, 3>, 3> matrix{};
    std::array<double, 3> offset{};
};

// rgb = matrix · (samples − offset), where a sample is its code times
// codeStep: the value a consumer sees for code 1 (1 for codes themselves,
// 1 / 255 for 8-bit codes in 8-bit normalised texels, 1 / 1023 for 10-bit
// codes in 10-bit texels, 1 / 65535 for 10-bit codes in the low bits of
// 16-bit texels). Neutral chroma gives R' = G' = B' exactly.
YCbCrTransform DeriveYCbCrToRGB(SampleCoding coding, double codeStep);
// samples = matrix · rgb + offset, the inverse of DeriveYCbCrToRGB.
YCbCrTransform DeriveRGBToYCbCr(SampleCoding coding, double codeStep);

// The standard a YUV format's flag word names: BT.2020, else BT.709, else
// BT.601.
ColourStandard ColourStandardOf(PixelFormat format);
// The coding of a YUV format's samples: its standard, its range and the
// depth of its component type (8 unless 10- or 12-bit).
SampleCoding SampleCodingOf(PixelFormat format);

}  // namespace qrvmediatypes
