// The conversion program of every pixel format the display draws with GLSL.
#pragma once

#include <cstdint>
#include <map>

#include <boost/shared_ptr.hpp>

#include "display/OpenGLShader.h"
#include "qrvmediatypes/PixelFormat.h"

namespace LP {

// Ordered by the two words of the format, first word first.
using ShaderTable = std::map<qrvmediatypes::PixelFormat, boost::shared_ptr<OpenGLShader>>;

// Compiles, in the current context, the programs of every format family
// whose capability bit is in capabilities, one program shared by all the
// formats it converts. Programs that fail to build are mapped all the same.
ShaderTable BuildShaderTable(std::uint32_t capabilities);

}  // namespace LP
