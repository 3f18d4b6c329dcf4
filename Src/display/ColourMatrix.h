// The YUV to RGB matrices of the conversion programs, by standard and range.
#pragma once

#include <array>

#include "qrvmediatypes/PixelFormat.h"

namespace LP {

// One (Y, U, V) weight vector per output channel, and the bias added to the
// normalised (Y, U, V) samples before the weights apply.
struct ColourMatrix {
    std::array<float, 3> red;
    std::array<float, 3> green;
    std::array<float, 3> blue;
    std::array<float, 3> bias;
};

// The matrix for BT.709 or BT.601 samples in video (16..235, 16..240) or
// full range.
const ColourMatrix& GetColourMatrix(bool bt709, bool videoRange);

// The matrix that a YUV format's flag word selects.
const ColourMatrix& GetColourMatrix(qrvmediatypes::PixelFormat format);

}  // namespace LP
