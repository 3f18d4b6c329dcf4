// Whether a source rectangle is shown larger than the frame's own pixels.
#pragma once

#include "ZL/Param.h"
#include "qrvmediatypes/PixelAspectRatio.h"

namespace LP {

// True when the part sourceRect (normalised, top-left origin) of a frame
// with bounds frameBounds and pixel aspect aspect, stretched to target
// (pixels), comes out more than two pixels wider or taller than the frame.
// The full rectangle never counts as magnified.
bool IsMagnified(ZL::ParamRect<float> sourceRect, ZL::ParamRect<CRect> frameBounds,
                 qrvmediatypes::PixelAspectRatio aspect, ZL::ParamRect<CRect> target);

// True when a texture of textureWidth x textureHeight texels, read over
// the texture rectangle texture (texture coordinates of the quad's left,
// top, right and bottom edges, either way round) and drawn over drawnWidth
// x drawnHeight pixels, puts one texel centre on each pixel centre: linear
// filtering then reads each texel alone and nearest gives the same pixels.
bool MapsTexelToPixel(int textureWidth, int textureHeight, ZL::ParamRect<float> texture,
                      int drawnWidth, int drawnHeight);

}  // namespace LP
