// The equations between 8-bit YUV codes and 8-bit RGB codes, in code
// units, from the derivation of qrvmediatypes/ColourStandards.h.
#pragma once

#include <array>

#include "PX/PictureView.h"

namespace PX {

// out = matrix · (in − inOffset) + outOffset, each vector in 8-bit code
// units (Y, U, V or R, G, B).
struct ColourTransform {
    std::array<std::array<double, 3>, 3> matrix{};
    std::array<double, 3> inOffset{};
    std::array<double, 3> outOffset{};
};

// From YUV codes of the coding to RGB codes (unclipped).
ColourTransform YUVToRGB(ColourCoding coding);
// From YUV codes of one coding to those of another, through RGB without
// clipping.
ColourTransform YUVToYUV(ColourCoding from, ColourCoding to);

}  // namespace PX
