// The uniforms a conversion program receives for the frame it draws.
#pragma once

#include <GL/glew.h>

#include "ZL/Param.h"
#include "display/DrawState.h"
#include "qrvmediatypes/PixelFormat.h"

namespace LP {

class OpenGLContext;

// Sets, on the program in use, the sampler units, the frame geometry, the
// chroma coordinates of planar formats (from the textures of state) and
// (for YUV formats) the colour matrix of format for a frame with bounds
// bounds. Uniforms the program does not declare are skipped.
void SetFrameUniforms(GLuint program, qrvmediatypes::PixelFormat format,
                      ZL::ParamRect<CRect> bounds, const DrawState& state,
                      const OpenGLContext& context);

}  // namespace LP
