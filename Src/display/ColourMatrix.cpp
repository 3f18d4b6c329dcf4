// The colour matrices of the YUV conversion programs.
#include "display/ColourMatrix.h"

#include <cmath>

namespace LP {
namespace {

// Converts a sample coding's YCbCr to RGB transform, derived in double, to the float weights and
// bias the programs take, negating the offsets because the programs add the bias.
std::array<float, 3> Row(const std::array<double, 3>& row) {
    return {static_cast<float>(row[0]), static_cast<float>(row[1]), static_cast<float>(row[2])};
}

}  // namespace

ColourMatrix DeriveColourMatrix(qrvmediatypes::SampleCoding coding, double codeStep) {
    const qrvmediatypes::YCbCrTransform t = qrvmediatypes::DeriveYCbCrToRGB(coding, codeStep);
    return {Row(t.matrix[0]),
            Row(t.matrix[1]),
            Row(t.matrix[2]),
            {static_cast<float>(-t.offset[0]), static_cast<float>(-t.offset[1]),
             static_cast<float>(-t.offset[2])}};
}

ColourMatrix GetColourMatrix(qrvmediatypes::PixelFormat format) {
    const qrvmediatypes::SampleCoding coding = qrvmediatypes::SampleCodingOf(format);
    // The largest code of the depth is 2^bits - 1: 8 bits give 256 - 1 = 255, so code 1 reads as 1
    // / 255.
    return DeriveColourMatrix(coding, 1.0 / (std::ldexp(1.0, coding.bits) - 1.0));
}

}  // namespace LP
