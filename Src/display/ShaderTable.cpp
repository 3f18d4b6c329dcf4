// The shader table: one program per row of the frame-family table, mapped
// to every format the row lists.
#include "display/ShaderTable.h"

#include "display/FrameFamilies.h"

namespace LP {

ShaderTable BuildShaderTable(std::uint32_t capabilities) {
    ShaderTable table;
    for (const FrameFamily& family : kFrameFamilies) {
        if ((capabilities & family.capabilityBit) == 0) continue;
        for (const FrameProgram& program : family.programs) {
            const boost::shared_ptr<OpenGLShader> shader(new OpenGLShader(program.Sources()));
            for (qrvmediatypes::PixelFormat format : program.formats) table[format] = shader;
        }
    }
    return table;
}

}  // namespace LP
