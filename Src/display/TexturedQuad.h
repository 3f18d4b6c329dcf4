// Drawing a layer's bound textures as one quad in the surface's viewport.
#pragma once

#include "FK/IVideoFrame.h"
#include "ZL/Param.h"
#include "display/DrawState.h"
#include "display/ShaderTable.h"
#include "qrvmediatypes/RenderQuality.h"

namespace LP {

class OpenGLContext;

// The decisions of one quad, made without GL.
struct QuadPlan {
    // Where the picture lands, GL pixels (bottom-left origin).
    ZL::ParamRect<CRect> viewport;
    // Texture coordinates of the quad's left, top, right and bottom edges.
    ZL::ParamRect<float> texture;
    bool nearest = true;
    bool blend = false;
    // The whole frame lands on as many pixels as it has: each pixel centre
    // is a sample position.
    bool unscaled = false;
    // Planar chroma is interpolated at its siting by the format's
    // bilinear-chroma program, which reads the chroma textures nearest.
    bool bilinearChroma = false;
};

// For frame bounds and aspect of a frame of format shown from sourceRect
// into destRect of a viewport (surface pixels): the placement (letterboxed
// by the pixel aspect for full sources), nearest filtering when shown 1:1
// or magnified and linear when reduced, blending for formats with alpha,
// the texture rectangle flipped for the layout's row order (or for the
// conversion program) and scaled for padded textures unless a texel holds
// a pixel pair, and bilinear chroma for planar 4:2:0 formats from
// kRenderQuality_High up. converted tells whether a conversion program
// draws it.
QuadPlan PlanTexturedQuad(ZL::ParamRect<CRect> bounds, qrvmediatypes::PixelAspectRatio aspect,
                          qrvmediatypes::PixelFormat format, ZL::ParamRect<CRect> viewport,
                          ZL::ParamRect<float> sourceRect, ZL::ParamRect<float> destRect,
                          qrvmediatypes::RenderQuality quality, bool converted,
                          const OpenGLContext& context);

// Draws the host frame's textures of state as planned above, with the
// format's conversion program (and its uniforms) when there is one (its
// bilinear-chroma variant when planned, or its unscaled variant for an
// unscaled quad, when there is one), else its copy program when there is
// one, else fixed-function texturing.
void DrawTexturedQuad(const ZL::InterfaceRef<FK::IVideoFrame>& frame, ZL::ParamRect<CRect> viewport,
                      ZL::ParamRect<float> sourceRect, qrvmediatypes::RenderQuality quality,
                      const DrawState& state, ZL::ParamRect<float> destRect,
                      const ShaderTables& shaders, const OpenGLContext& context);

}  // namespace LP
