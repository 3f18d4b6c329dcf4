// The shader tables: one program per row of the frame-family table, mapped
// to every format the row lists.
#include "display/ShaderTable.h"

namespace LP {

FrameShader::FrameShader(const FrameProgram& program) : mShader(program.Sources()) {
    const GLuint name = mShader.GetProgram();
    for (const ShaderUniform& uniform : program.Uniforms()) {
        // A program name of 0 is never queried. Its uniforms get location -1, which glUniform
        // calls silently ignore, as they do for names the linker dropped.
        const GLint location = name ? glGetUniformLocation(name, uniform.name) : -1;
        mUniforms.push_back({location, uniform.source});
    }
}

// Needs a current OpenGL context, as each FrameShader queries its program while being built.
ShaderTable BuildShaderTable(std::uint32_t capabilities, ProgramRole role) {
    ShaderTable table;
    for (const FrameFamily& family : kFrameFamilies) {
        if ((capabilities & family.capabilityBit) == 0) continue;
        for (const FrameProgram& program : family.programs) {
            if (program.role != role) continue;
            // One shader is shared by every format its program lists, so two formats mean two
            // entries but one program.
            const boost::shared_ptr<const FrameShader> shader(new FrameShader(program));
            // A later program with the same role and format replaces the earlier entry, so the
            // order of the families matters.
            for (qrvmediatypes::PixelFormat format : program.formats) table[format] = shader;
        }
    }
    return table;
}

ShaderTables BuildShaderTables(std::uint32_t capabilities) {
    // The initialisers are positional and must follow the member order of ShaderTables.
    ShaderTables tables{BuildShaderTable(capabilities, ProgramRole::kConversion),
                        BuildShaderTable(capabilities, ProgramRole::kUnscaledConversion),
                        BuildShaderTable(capabilities, ProgramRole::kCopy),
                        BuildShaderTable(capabilities, ProgramRole::kBilinearChroma),
                        {}};
    if ((capabilities & kCapabilityShaders420) != 0)
        tables.checker.reset(new OpenGLShader(kCheckerText.source));
    return tables;
}

}  // namespace LP
