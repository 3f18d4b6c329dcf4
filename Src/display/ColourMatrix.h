// The colour matrix uniforms of the YUV conversion programs.
#pragma once

#include <array>

#include "qrvmediatypes/ColourStandards.h"
#include "qrvmediatypes/PixelFormat.h"

namespace LP {

// One (Y, U, V) weight vector per output channel, and the bias added to
// the sampled (Y, U, V) before the weights apply: the programs output
// dot(red, yuv + bias), dot(green, ...), dot(blue, ...).
struct ColourMatrix {
    std::array<float, 3> red;
    std::array<float, 3> green;
    std::array<float, 3> blue;
    std::array<float, 3> bias;
};

// The matrix of samples coded as coding, from textures whose read of
// sample code 1 gives codeStep (see qrvmediatypes::DeriveYCbCrToRGB).
ColourMatrix DeriveColourMatrix(qrvmediatypes::SampleCoding coding, double codeStep);

// The matrix of a YUV format whose samples are uploaded as normalised
// texels of their own depth (code 1 reads as 1 / (2^n − 1)).
ColourMatrix GetColourMatrix(qrvmediatypes::PixelFormat format);

}  // namespace LP
