// The mip levels of a font image, computed without GL.
#pragma once

#include <vector>

#include "surface/TexturedFontFile.h"

namespace LP {

// Level 0 is image itself; each further level halves both sides (not below
// 1) until both are 1. A texel channel of a level is the sum of the four
// texels below it (columns 2i and (2i + 1) mod the previous width, rows 2j
// and (2j + 1) mod the previous height) shifted right by 2. Empty when a
// side is not a power of two: such an image gets no texture.
std::vector<FontImage> BuildFontMipChain(const FontImage& image);

}  // namespace LP
