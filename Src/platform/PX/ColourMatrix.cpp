// Implements the YUV and RGB equations.
#include "PX/ColourMatrix.h"

namespace PX {

namespace {

// Builds the matrices and offsets that turn 8-bit YUV codes into RGB codes or into YUV codes of
// another coding. The equations are first written for normalised values, from the luma weights
// alone. InCodeUnits then folds the range scaling into the matrix, while the offsets go separately
// into the ColourTransform. Nothing here touches pixels or keeps state.
struct LumaWeights {
    double kr, kb;
};
constexpr LumaWeights kBT601{0.299, 0.114};
constexpr LumaWeights kBT709{0.2126, 0.0722};
constexpr double kCodeMax = 255.0;
constexpr double kVideoBlack = 16.0;
constexpr double kVideoLumaSpan = 219.0;
constexpr double kVideoChromaSpan = 224.0;
constexpr double kChromaZero = 128.0;

using Matrix = std::array<std::array<double, 3>, 3>;

LumaWeights WeightsOf(ColourCoding coding) {
    return coding.bt709 ? kBT709 : kBT601;
}

// Code units per unit of E'Y and of E'Pb, E'Pr.
double LumaScale(ColourCoding coding) {
    return coding.videoRange ? kVideoLumaSpan : kCodeMax;
}
double ChromaScale(ColourCoding coding) {
    return coding.videoRange ? kVideoChromaSpan : kCodeMax;
}

// RGB (0..1) from E'Y, E'Pb, E'Pr.
Matrix NormalisedYPbPrToRGB(LumaWeights w) {
    // The three weights sum to 1, so green gets the rest: 0.587 for BT.601.
    const double kg = 1.0 - w.kr - w.kb;
    // The red and blue rows undo the scaling of R - Y and B - Y, and the green row follows from
    // solving the luma sum for G. For BT.601 the red row ends in 2 * 0.701 = 1.402.
    return {{{1.0, 0.0, 2.0 * (1.0 - w.kr)},
             {1.0, -2.0 * w.kb * (1.0 - w.kb) / kg, -2.0 * w.kr * (1.0 - w.kr) / kg},
             {1.0, 2.0 * (1.0 - w.kb), 0.0}}};
}

// E'Y, E'Pb, E'Pr from RGB (0..1).
Matrix NormalisedRGBToYPbPr(LumaWeights w) {
    const double kg = 1.0 - w.kr - w.kb;
    // Chosen so that Pb spans -0.5 to 0.5: pure blue gives (1 - kb) * pb = 0.5. pr does the same
    // for red.
    const double pb = 0.5 / (1.0 - w.kb);
    const double pr = 0.5 / (1.0 - w.kr);
    return {{{w.kr, kg, w.kb},
             {-w.kr * pb, -kg * pb, (1.0 - w.kb) * pb},
             {(1.0 - w.kr) * pr, -kg * pr, -w.kb * pr}}};
}

// The product applies b first and then a, so the later step goes on the left.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix product{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) product[i][j] += a[i][k] * b[k][j];
    return product;
}

// Scales the columns (inputs) and rows (outputs) into code units.
Matrix InCodeUnits(Matrix m, const std::array<double, 3>& inScale,
                   const std::array<double, 3>& outScale) {
    // Each input code is divided by its own scale and each result multiplied by the output's. From
    // video-range YUV to RGB, the luma column grows by 255 / 219, about 1.164.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] *= outScale[i] / inScale[j];
    return m;
}

std::array<double, 3> YUVScales(ColourCoding coding) {
    return {LumaScale(coding), ChromaScale(coding), ChromaScale(coding)};
}
std::array<double, 3> YUVOffsets(ColourCoding coding) {
    return {coding.videoRange ? kVideoBlack : 0.0, kChromaZero, kChromaZero};
}
constexpr std::array<double, 3> kRGBScales{kCodeMax, kCodeMax, kCodeMax};

}  // namespace

ColourTransform YUVToRGB(ColourCoding coding) {
    ColourTransform transform;
    transform.matrix =
        InCodeUnits(NormalisedYPbPrToRGB(WeightsOf(coding)), YUVScales(coding), kRGBScales);
    // outOffset stays zero, because RGB black is code 0.
    transform.inOffset = YUVOffsets(coding);
    return transform;
}

ColourTransform YUVToYUV(ColourCoding from, ColourCoding to) {
    const Matrix toRGB = NormalisedYPbPrToRGB(WeightsOf(from));
    const Matrix toYUV = NormalisedRGBToYPbPr(WeightsOf(to));
    ColourTransform transform;
    // With equal weights on both sides only the range changes: full-range luma 255 becomes 255 *
    // 219 / 255 + 16 = 235.
    transform.matrix = InCodeUnits(Multiply(toYUV, toRGB), YUVScales(from), YUVScales(to));
    transform.inOffset = YUVOffsets(from);
    transform.outOffset = YUVOffsets(to);
    return transform;
}

}  // namespace PX
