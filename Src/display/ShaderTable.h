// The programs of every pixel format the display draws with GLSL.
#pragma once

#include <cstdint>
#include <map>

#include <boost/shared_ptr.hpp>

#include "programs/FrameFamilies.h"
#include "programs/OpenGLShader.h"
#include "qrvmediatypes/PixelFormat.h"

namespace LP {

// Ordered by the two words of the format, first word first.
using ShaderTable = std::map<qrvmediatypes::PixelFormat, boost::shared_ptr<OpenGLShader>>;

// Compiles, in the current context, the programs of role of every format
// family whose capability bit is in capabilities, and maps each format the
// programs list to its program (one program serves all the formats of its
// row). Programs that fail to build are mapped all the same.
ShaderTable BuildShaderTable(std::uint32_t capabilities,
                             ProgramRole role = ProgramRole::kConversion);

// The display's programs by role.
struct ShaderTables {
    // The conversion program of each format converted while drawn.
    ShaderTable conversions;
    // In place of the conversion program, for quads that show the frame at
    // its own size.
    ShaderTable unscaled;
    // The program of each format drawn as its texels are.
    ShaderTable copies;
    // The transparency checkerboard's program; null without GLSL for it.
    boost::shared_ptr<OpenGLShader> checker;
};

// Every table of BuildShaderTable for capabilities, and the checkerboard's
// program when capabilities hold kCapabilityShaders420.
ShaderTables BuildShaderTables(std::uint32_t capabilities);

}  // namespace LP
