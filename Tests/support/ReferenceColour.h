// An independent YUV to RGB reference for read-back tests: the matrices are
// derived here from the published luma coefficients of BT.601 and BT.709
// and the range scale factors, not taken from the library.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace lptest {

struct DerivedMatrix {
    // Rows red, green, blue; columns Y, U, V.
    std::array<std::array<double, 3>, 3> weights;
    std::array<double, 3> bias;
};

inline DerivedMatrix DeriveMatrix(bool bt709, bool videoRange) {
    const double kr = bt709 ? 0.2126 : 0.299;
    const double kb = bt709 ? 0.0722 : 0.114;
    const double kg = 1.0 - kr - kb;
    // Luma from 16..235 and chroma from 16..240 in video range; full-range
    // chroma spans 256 codes around 128.
    const double luma = videoRange ? 255.0 / 219.0 : 1.0;
    const double chroma = videoRange ? 255.0 / 224.0 : 255.0 / 256.0;
    DerivedMatrix m;
    m.weights[0] = {luma, 0.0, 2.0 * (1.0 - kr) * chroma};
    m.weights[1] = {luma, -2.0 * kb * (1.0 - kb) / kg * chroma,
                    -2.0 * kr * (1.0 - kr) / kg * chroma};
    m.weights[2] = {luma, 2.0 * (1.0 - kb) * chroma, 0.0};
    m.bias = {videoRange ? -16.0 / 256.0 : 0.0, -0.5, -0.5};
    return m;
}

// R, G, B on 0..255 of 8-bit Y, U, V, clamped but not rounded.
inline std::array<double, 3> ReferenceRGBUnrounded(int y, int u, int v, bool bt709,
                                                   bool videoRange) {
    const DerivedMatrix m = DeriveMatrix(bt709, videoRange);
    const double yuv[3] = {y / 255.0 + m.bias[0], u / 255.0 + m.bias[1], v / 255.0 + m.bias[2]};
    std::array<double, 3> rgb{};
    for (int c = 0; c < 3; ++c) {
        double value = 0.0;
        for (int k = 0; k < 3; ++k) value += m.weights[c][k] * yuv[k];
        rgb[c] = std::clamp(value, 0.0, 1.0) * 255.0;
    }
    return rgb;
}

// 8-bit R, G, B of 8-bit Y, U, V, clamped and rounded.
inline std::array<int, 3> ReferenceRGB(int y, int u, int v, bool bt709, bool videoRange) {
    const std::array<double, 3> exact = ReferenceRGBUnrounded(y, u, v, bt709, videoRange);
    std::array<int, 3> rgb{};
    for (int c = 0; c < 3; ++c) rgb[c] = static_cast<int>(std::lround(exact[c]));
    return rgb;
}

}  // namespace lptest
