// Debug text drawn with a textured font into an area of a surface.
#pragma once

#include <string>

#include "ZL/Param.h"
#include "surface/TexturedFont.h"

namespace LP {

// Draws text, lines separated by line feeds, as white glyphs over a black
// shadow, scaled to area by ComputeDebugTextLayout. area is in surface
// pixels with the origin at the top left, and surfaceHeight is the height
// of the surface it lies in, so that the text lands in area on the screen.
// Draws through ScopedQuadState, so the GL state is as it was afterwards.
// Does nothing for an empty text or an area under 1 pixel.
void DrawDebugTextInArea(ZL::ParamRect<CRect> area, int surfaceHeight, const std::string& text,
                         const TexturedFont& font);

}  // namespace LP
