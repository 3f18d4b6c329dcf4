// The uniforms a frame program receives for the frame it draws.
#pragma once

#include "ZL/Param.h"
#include "display/DrawState.h"
#include "display/ShaderTable.h"
#include "qrvmediatypes/PixelFormat.h"

namespace LP {

class OpenGLContext;

// What the uniforms of one quad are computed from: the frame's format and
// bounds, its textures as uploaded, and the context that sized them.
struct FrameUniformInputs {
    qrvmediatypes::PixelFormat format;
    ZL::ParamRect<CRect> bounds;
    const DrawState& state;
    const OpenGLContext& context;
};

// Sets, on the program of shader, which must be in use, every uniform its
// texts declare, each from the source it names.
void SetFrameUniforms(const FrameShader& shader, const FrameUniformInputs& inputs);

}  // namespace LP
