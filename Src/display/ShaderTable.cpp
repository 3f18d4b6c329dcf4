// The shader tables: the programs of the frame-family table's rows, built
// for each format they list.
#include "display/ShaderTable.h"

#include <vector>

namespace LP {

ShaderTable BuildShaderTable(std::uint32_t capabilities, ProgramRole role) {
    ShaderTable table;
    std::map<std::vector<const char*>, boost::shared_ptr<OpenGLShader>> built;
    for (const FrameFamily& family : kFrameFamilies) {
        if ((capabilities & family.capabilityBit) == 0) continue;
        for (const FrameProgram& program : family.programs) {
            if (program.role != role) continue;
            const std::vector<const char*> sources = program.Sources();
            boost::shared_ptr<OpenGLShader>& shader = built[sources];
            if (!shader) shader.reset(new OpenGLShader(sources));
            for (qrvmediatypes::PixelFormat format : program.formats) table[format] = shader;
        }
    }
    return table;
}

ShaderTables BuildShaderTables(std::uint32_t capabilities) {
    return {BuildShaderTable(capabilities, ProgramRole::kConversion),
            BuildShaderTable(capabilities, ProgramRole::kUnscaledConversion),
            BuildShaderTable(capabilities, ProgramRole::kCopy)};
}

}  // namespace LP
