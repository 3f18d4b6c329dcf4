// The rules that turn normalised rectangles into surface pixels: rounding,
// the aspect comparison and the full rectangle. Every caller that must land
// on the same pixels as the library (overlays, background fills, frame
// drawing) uses these and the two exported fitting functions of Lumenpane.h.
#pragma once

#include "api/Lumenpane.h"
#include "qrvcore/utility/Rounding.h"

namespace LP {

// The relative tolerance under which two aspect ratios count as equal.
constexpr double kAspectRatioTolerance = 0.01;

// The normalised rectangle that stands for a whole frame or surface.
constexpr ZL::ParamRect<float> kFullRectangle{0.0f, 0.0f, 1.0f, 1.0f};

// The library's rounding rule (see qrvcore/utility/Rounding.h).
using qrvcore::utility::RoundToNearest;

// True when a equals b, or when they differ by less than tolerance times the
// larger in magnitude (for two negatives, the one nearer zero is negated and
// used). A tolerance of 0 asks for exact equality.
bool ApproximatelyEqual(double a, double b, double tolerance);

// All four members equal those of kFullRectangle exactly.
bool IsFullRectangle(ZL::ParamRect<float> rect);

}  // namespace LP
