// The rules that turn normalised rectangles into surface pixels: rounding,
// the aspect comparison and the full rectangle. Every caller that must land
// on the same pixels as the library (overlays, background fills, frame
// drawing) uses these; the two fitting functions of Lumenpane.h answer with
// ScaleToDestination and FitFrameInView.
#pragma once

#include "ZL/Param.h"
#include "qrvcore/utility/Rounding.h"
#include "qrvmediatypes/PixelAspectRatio.h"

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

// Maps the normalised destRect onto rect, in place: each edge becomes the
// nearest integer (halves up) of destRect's edge times rect's width or
// height, relative to rect's own origin. The full rectangle (0, 0, 1, 1)
// leaves rect untouched.
void ScaleToDestination(ZL::ParamRect<float> destRect, ZL::ParamRect<CRect>& rect);

// The part of viewRect a frame of frameRect's size and pixel aspect fills:
// centred with bands above and below (wider frame) or at the sides
// (narrower), an odd leftover pixel going to the bottom or right band.
// viewRect itself when the aspect ratios differ by less than
// kAspectRatioTolerance or when sourceRect is not exactly the full rectangle.
ZL::ParamRect<CRect> FitFrameInView(ZL::ParamRect<CRect> frameRect,
                                    qrvmediatypes::PixelAspectRatio aspect,
                                    ZL::ParamRect<CRect> viewRect, ZL::ParamRect<float> sourceRect);

}  // namespace LP
