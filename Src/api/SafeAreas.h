// The safe-area guides as filled rectangles in surface pixels, computed
// without a surface.
#pragma once

#include <vector>

#include "ZL/Param.h"

namespace LP {

constexpr ZL::ParamColor<unsigned long> kSafeAreaLight =
    ZL::ParamColor<unsigned long>::FromBytes(230, 230, 230, 0);
constexpr ZL::ParamColor<unsigned long> kSafeAreaMid =
    ZL::ParamColor<unsigned long>::FromBytes(172, 172, 172, 0);
constexpr ZL::ParamColor<unsigned long> kSafeAreaDark =
    ZL::ParamColor<unsigned long>::FromBytes(77, 77, 77, 0);

// Which guides to draw. The widths and heights are the fractions of the
// frame outside each guide, half on each side (0.2 puts a guide 10 % in).
struct SafeAreaGuides {
    bool showTitleSafe = false;
    float titleSafeWidth = 0.0f;
    float titleSafeHeight = 0.0f;
    bool showActionSafe = false;
    float actionSafeWidth = 0.0f;
    float actionSafeHeight = 0.0f;
    // On a 16:9 frame, also the vertical lines of a 4:3 centre cut.
    bool markCenterCut = false;
};

struct SafeAreaFill {
    ZL::ParamColor<unsigned long> colour;
    // Surface pixels, origin at the top left.
    ZL::ParamRect<CRect> rect;
};

// The rectangles that draw the guides over a frame shown with sourceRect
// in the destRect part of a surface of displaySize, in drawing order: each
// line first in the dark shadow one pixel up and left, then in its colour.
// The guides are placed in the whole frame at its on-screen scale and
// clipped to its visible part. Empty when neither guide is shown.
std::vector<SafeAreaFill> ComputeSafeAreaFills(ZL::ParamRect<CRect> displaySize,
                                               ZL::ParamRect<float> sourceRect,
                                               const SafeAreaGuides& guides,
                                               ZL::ParamRect<float> destRect);

}  // namespace LP
