// The rules that turn normalised rectangles into surface pixels: rounding,
// the aspect comparison and the full rectangle. Every caller that must land
// on the same pixels as the library (overlays, background fills, frame
// drawing) uses these and the two exported fitting functions of Lumenpane.h.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "api/Lumenpane.h"

namespace LP {

// The relative tolerance under which two aspect ratios count as equal.
constexpr double kAspectRatioTolerance = 0.01;

// The normalised rectangle that stands for a whole frame or surface.
constexpr ZL::ParamRect<float> kFullRectangle{0.0f, 0.0f, 1.0f, 1.0f};

// floor(x + 0.5) computed in x's own precision, so halves go up (2.5 -> 3,
// -2.5 -> -2). Values beyond the 32-bit range saturate at its ends; NaN
// gives 0.
template <typename Real>
std::int32_t RoundToNearest(Real x) {
    static_assert(std::is_floating_point_v<Real>, "rounds floating-point values");
    const Real rounded = std::floor(x + Real(0.5));
    if (std::isnan(rounded)) return 0;
    if (rounded <= static_cast<Real>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (rounded >= static_cast<Real>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}

// True when a equals b, or when they differ by less than tolerance times the
// larger in magnitude (for two negatives, the one nearer zero is negated and
// used). A tolerance of 0 asks for exact equality.
bool ApproximatelyEqual(double a, double b, double tolerance);

// All four members equal those of kFullRectangle exactly.
bool IsFullRectangle(ZL::ParamRect<float> rect);

}  // namespace LP
