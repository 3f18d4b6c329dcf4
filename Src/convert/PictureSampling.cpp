// Texel taps of one axis.
#include "convert/PictureSampling.h"

#include <algorithm>
#include <cmath>

namespace LP::convert {
namespace {

// Turns a normalised coordinate into the one or two texels to read on an axis and the weight of
// the second, with both indices clamped to the axis.
constexpr double kWeightSteps = 256.0;

int ClampTexel(int i, int texels) {
    return std::clamp(i, 0, texels - 1);
}

}  // namespace

Tap SampleAxis(const AxisSampling& axis, double s) {
    const double c = s * axis.scale - axis.offset;
    if (axis.filter == Filter::kNearest) {
        const int i = ClampTexel(static_cast<int>(std::floor(c + 0.5)), axis.texels);
        return {i, i, 0.0f};
    }
    const double base = std::floor(c);
    double weight = c - base;
    if (axis.steppedWeights) weight = std::round(weight * kWeightSteps) / kWeightSteps;
    int first = static_cast<int>(base);
    // Stepping can round a weight up to 1: c = 2.999 becomes texel 3 alone.
    if (weight >= 1.0) {
        ++first;
        weight = 0.0;
    }
    const int second = ClampTexel(weight == 0.0 ? first : first + 1, axis.texels);
    first = ClampTexel(first, axis.texels);
    // At c = -0.25 the texels -1 and 0 both clamp to 0, so no blend remains.
    if (first == second) weight = 0.0;
    return {first, second, static_cast<float>(weight)};
}

}  // namespace LP::convert
