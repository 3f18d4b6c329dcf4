// The BT.601 and BT.709 equations between 8-bit YUV codes and 8-bit RGB,
// from the published luma weights (601: Kr 0.299, Kb 0.114; 709: Kr 0.2126,
// Kb 0.0722). Video range puts black at luma 16 and white at 235 with
// chroma over 224 codes around 128; full range spreads luma over 0..255 and
// chroma over 255 codes around 128.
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
