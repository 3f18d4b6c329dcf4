// The checkerboard drawn by a fragment program over one rectangle.
#pragma once

#include <array>

#include "ZL/Param.h"
#include "programs/OpenGLShader.h"

namespace LP {

// The program's inOffset for rect (surface pixels, top-left origin) with
// cells of cellX x cellY on a display displayHeight pixels tall: cell
// boundaries fall on rect.left and rect.top and the top-left cell takes
// the fore colour. Both values are in 0 .. 2 * cell.
std::array<float, 2> CheckerOffset(ZL::ParamRect<CRect> rect, int cellX, int cellY,
                                   int displayHeight);

// Paints rect of display (surface pixels) with the checkerboard, fore
// colour in the top-left cell, with checker, a program of the checker text
// built in the surface's context. Needs that context current; the GL state
// is as it was afterwards.
void DrawCheckerQuad(const OpenGLShader& checker, ZL::ParamRect<CRect> display,
                     ZL::ParamRect<CRect> rect, int cellX, int cellY,
                     ZL::ParamColor<unsigned long> fore, ZL::ParamColor<unsigned long> back);

}  // namespace LP
