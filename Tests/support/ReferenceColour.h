// An independent Y'CbCr reference for tests, written from the published
// standards rather than from the library: the luma weights of ITU-R BT.601
// (Kr 0.299, Kb 0.114), BT.709 (Kr 0.2126, Kb 0.0722) and BT.2020 (Kr
// 0.2627, Kb 0.0593), and the quantisation of n-bit samples: video range
// black 16 · 2^(n−8), white 235 · 2^(n−8), chroma 128 · 2^(n−8) ± 112 ·
// 2^(n−8); full range luma and chroma over 2^n − 1 codes, chroma zero at
// 2^(n−1). Conversions solve the standards' defining equations
// E'Y = Kr E'R + Kg E'G + Kb E'B, E'Pb = (E'B − E'Y) / (2 (1 − Kb)),
// E'Pr = (E'R − E'Y) / (2 (1 − Kr)).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace lptest {

struct LumaWeights {
    double kr, kb;
};
inline constexpr LumaWeights kBT601Weights{0.299, 0.114};
inline constexpr LumaWeights kBT709Weights{0.2126, 0.0722};
inline constexpr LumaWeights kBT2020Weights{0.2627, 0.0593};

// The meaning of a picture's sample codes.
struct YCbCrCoding {
    LumaWeights weights;
    bool videoRange;
    int bits = 8;
};

inline YCbCrCoding CodingOf(bool bt709, bool videoRange) {
    return {bt709 ? kBT709Weights : kBT601Weights, videoRange};
}

// The codes of E'Y = 0 and E'Pb = E'Pr = 0, and the codes per unit of
// E'Y and of E'Pb, E'Pr.
struct Levels {
    double black, chromaZero, lumaSpan, chromaSpan;
};

inline Levels LevelsOf(const YCbCrCoding& coding) {
    const double scale = std::pow(2.0, coding.bits - 8);
    const double chromaZero = std::pow(2.0, coding.bits - 1);
    const double full = std::pow(2.0, coding.bits) - 1.0;
    if (coding.videoRange) return {16.0 * scale, chromaZero, 219.0 * scale, 224.0 * scale};
    return {0.0, chromaZero, full, full};
}

// E'R, E'G, E'B (white 1, not clamped) of sample codes, fractional codes
// allowed.
inline std::array<double, 3> DecodeToRGB(double y, double cb, double cr,
                                         const YCbCrCoding& coding) {
    const Levels levels = LevelsOf(coding);
    const double ey = (y - levels.black) / levels.lumaSpan;
    const double pb = (cb - levels.chromaZero) / levels.chromaSpan;
    const double pr = (cr - levels.chromaZero) / levels.chromaSpan;
    const double kr = coding.weights.kr, kb = coding.weights.kb;
    const double r = ey + 2.0 * (1.0 - kr) * pr;
    const double b = ey + 2.0 * (1.0 - kb) * pb;
    const double g = (ey - kr * r - kb * b) / (1.0 - kr - kb);
    return {r, g, b};
}

// Y, Cb, Cr codes (not rounded) of E'R, E'G, E'B (white 1).
inline std::array<double, 3> EncodeFromRGB(double r, double g, double b,
                                           const YCbCrCoding& coding) {
    const Levels levels = LevelsOf(coding);
    const double kr = coding.weights.kr, kb = coding.weights.kb;
    const double ey = kr * r + (1.0 - kr - kb) * g + kb * b;
    const double pb = (b - ey) / (2.0 * (1.0 - kb));
    const double pr = (r - ey) / (2.0 * (1.0 - kr));
    return {levels.black + levels.lumaSpan * ey, levels.chromaZero + levels.chromaSpan * pb,
            levels.chromaZero + levels.chromaSpan * pr};
}

// The conversion as a program applies it to normalised texels
// t = code / (2^n − 1):
// rgb = weights · (t + bias). Read off the equations above, one code step
// of each sample at a time.
struct DerivedMatrix {
    // Rows red, green, blue; columns Y, U, V.
    std::array<std::array<double, 3>, 3> weights;
    std::array<double, 3> bias;
};

inline DerivedMatrix DeriveMatrix(const YCbCrCoding& coding) {
    const double texelMax = std::pow(2.0, coding.bits) - 1.0;
    const Levels levels = LevelsOf(coding);
    const std::array<double, 3> zero = {levels.black, levels.chromaZero, levels.chromaZero};
    const std::array<double, 3> atZero = DecodeToRGB(zero[0], zero[1], zero[2], coding);
    DerivedMatrix m{};
    for (int j = 0; j < 3; ++j) {
        std::array<double, 3> step = zero;
        step[j] += 1.0;
        const std::array<double, 3> rgb = DecodeToRGB(step[0], step[1], step[2], coding);
        for (int c = 0; c < 3; ++c) m.weights[c][j] = (rgb[c] - atZero[c]) * texelMax;
        m.bias[j] = -zero[j] / texelMax;
    }
    return m;
}

inline DerivedMatrix DeriveMatrix(bool bt709, bool videoRange) {
    return DeriveMatrix(CodingOf(bt709, videoRange));
}

// R, G, B on 0..255 of 8-bit Y, U, V, clamped but not rounded.
inline std::array<double, 3> ReferenceRGBUnrounded(int y, int u, int v, bool bt709,
                                                   bool videoRange) {
    std::array<double, 3> rgb = DecodeToRGB(y, u, v, CodingOf(bt709, videoRange));
    for (double& value : rgb) value = std::clamp(value, 0.0, 1.0) * 255.0;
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
