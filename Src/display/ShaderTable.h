// The programs of every pixel format the display draws with GLSL.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "programs/FrameFamilies.h"
#include "programs/OpenGLShader.h"
#include "qrvmediatypes/PixelFormat.h"

namespace LP {

// A frame program built in the current context, with the location of each
// uniform its texts declare and the uniform's source.
class FrameShader {
public:
    struct BoundUniform {
        GLint location;
        UniformSource source;
    };

    explicit FrameShader(const FrameProgram& program);

    const OpenGLShader& Shader() const { return mShader; }
    // In text order; a location is -1 when the program failed to build.
    const std::vector<BoundUniform>& Uniforms() const { return mUniforms; }

private:
    OpenGLShader mShader;
    std::vector<BoundUniform> mUniforms;
};

// Ordered by the two words of the format, first word first.
using ShaderTable = std::map<qrvmediatypes::PixelFormat, boost::shared_ptr<const FrameShader>>;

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
    // In place of the conversion program from kRenderQuality_High up.
    ShaderTable bilinearChroma;
    // The transparency checkerboard's program; null without GLSL for it.
    boost::shared_ptr<OpenGLShader> checker;
};

// Every table of BuildShaderTable for capabilities, and the checkerboard's
// program when capabilities hold kCapabilityShaders420.
ShaderTables BuildShaderTables(std::uint32_t capabilities);

}  // namespace LP
