// The rules that turn normalised rectangles into surface pixels: rounding,
// the aspect comparison and the full rectangle. Every caller that must land
// on the same pixels as the library (overlays, background fills, frame
// drawing) uses these; the two fitting functions of Lumenpane.h answer with
// ScaleToDestination and FitFrameInView.
#pragma once

#include <cstdint>
#include <optional>

#include "ZL/Param.h"
#include "qrvcore/utility/Rounding.h"
#include "qrvmediatypes/PixelAspectRatio.h"

namespace LP {

// The relative tolerance under which two aspect ratios count as equal.
constexpr double kAspectRatioTolerance = 0.01;

// The normalised rectangle that stands for a whole frame or surface.
constexpr ZL::ParamRect<float> kFullRectangle{0.0f, 0.0f, 1.0f, 1.0f};

// The largest magnitude of a pixel coordinate the library computes with,
// so that sums and differences of coordinates and sizes stay inside 32 bits.
constexpr std::int32_t kLargestPixelCoordinate = 1 << 29;

// The largest magnitude of a normalised coordinate: a million surfaces'
// widths, past any zoom a host shows, and far from the float range's end,
// so that products and differences of them stay finite.
constexpr float kLargestNormalisedCoordinate = 1.0e6f;

// The library's rounding rule for pixel coordinates: qrvcore's (halves up,
// see qrvcore/utility/Rounding.h), saturating at kLargestPixelCoordinate
// either side; NaN gives 0.
template <typename Real>
std::int32_t RoundToNearest(Real x) {
    constexpr Real kLimit = static_cast<Real>(kLargestPixelCoordinate);
    if (x > kLimit) return kLargestPixelCoordinate;
    if (x < -kLimit) return -kLargestPixelCoordinate;
    return qrvcore::utility::RoundToNearest(x);
}

// rect with every member clamped to kLargestNormalisedCoordinate either
// side (infinities included); empty when a member is NaN, a rectangle
// nothing can be drawn from.
std::optional<ZL::ParamRect<float>> SaturatedNormalisedRect(ZL::ParamRect<float> rect);

// value clamped as SaturatedNormalisedRect clamps a member; NaN gives 0.
float SaturatedNormalised(float value);

// rect with every member clamped to kLargestPixelCoordinate either side.
ZL::ParamRect<CRect> SaturatedPixelRect(ZL::ParamRect<CRect> rect);

// True when a equals b, or when they differ by less than tolerance times the
// larger in magnitude (for two negatives, the one nearer zero is negated and
// used). A tolerance of 0 asks for exact equality.
bool ApproximatelyEqual(double a, double b, double tolerance);

// All four members equal those of kFullRectangle exactly.
bool IsFullRectangle(ZL::ParamRect<float> rect);

// Maps the normalised destRect onto rect, in place: each edge becomes the
// nearest integer (halves up, saturating as RoundToNearest) of destRect's
// edge times rect's width or height, relative to rect's own origin. The
// full rectangle (0, 0, 1, 1) leaves rect untouched. Members of either
// rectangle beyond the bounds above are taken at them; a destRect with a
// NaN member gives the empty rectangle.
void ScaleToDestination(ZL::ParamRect<float> destRect, ZL::ParamRect<CRect>& rect);

// The part of viewRect a frame of frameRect's size and pixel aspect fills:
// centred with bands above and below (wider frame) or at the sides
// (narrower), an odd leftover pixel going to the bottom or right band.
// viewRect itself when the aspect ratios differ by less than
// kAspectRatioTolerance or when sourceRect is not exactly the full rectangle.
// Pixel members beyond kLargestPixelCoordinate are taken at it.
ZL::ParamRect<CRect> FitFrameInView(ZL::ParamRect<CRect> frameRect,
                                    qrvmediatypes::PixelAspectRatio aspect,
                                    ZL::ParamRect<CRect> viewRect, ZL::ParamRect<float> sourceRect);

}  // namespace LP
