// Implements the YUV and RGB equations in 8-bit code units.
#include "PX/ColourMatrix.h"

#include "qrvmediatypes/ColourStandards.h"

namespace PX {

namespace {

using qrvmediatypes::YCbCrTransform;

constexpr int kBits = 8;
// Transforms take codes themselves; RGB codes are 255 at white.
constexpr double kCodeStep = 1.0;
constexpr double kRGBWhite = 255.0;

// Every coding handed to the derivation passes through here, so kBits fixes both sides of a
// conversion to 8-bit codes.
qrvmediatypes::SampleCoding SampleCodingOf(ColourCoding coding) {
    return {coding.standard, coding.videoRange, kBits};
}

}  // namespace

ColourTransform YUVToRGB(ColourCoding coding) {
    const YCbCrTransform decode =
        qrvmediatypes::DeriveYCbCrToRGB(SampleCodingOf(coding), kCodeStep);
    // decode yields RGB with white at 1, so its rows are multiplied by 255 to give codes.
    // outOffset keeps its zeros because black is code 0.
    ColourTransform transform;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) transform.matrix[i][j] = decode.matrix[i][j] * kRGBWhite;
    transform.inOffset = decode.offset;
    return transform;
}

ColourTransform YUVToYUV(ColourCoding from, ColourCoding to) {
    const YCbCrTransform decode = qrvmediatypes::DeriveYCbCrToRGB(SampleCodingOf(from), kCodeStep);
    const YCbCrTransform encode = qrvmediatypes::DeriveRGBToYCbCr(SampleCodingOf(to), kCodeStep);
    // Substituting decode into encode gives encode.matrix · decode.matrix · (in − decode.offset) +
    // encode.offset, hence this product order. RGB stays on the 0 to 1 scale in between, so no
    // factor of 255 appears. The sums rely on the matrix starting at zero.
    ColourTransform transform;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                transform.matrix[i][j] += encode.matrix[i][k] * decode.matrix[k][j];
    transform.inOffset = decode.offset;
    transform.outOffset = encode.offset;
    return transform;
}

}  // namespace PX
