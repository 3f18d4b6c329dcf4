#include "probe/PixelFormatShaderCheck.h"

#include <GL/glew.h>

#include <cstdlib>
#include <cstring>

#include "display/OpenGLShader.h"
#include "display/ShaderPrograms.h"
#include "probe/CapabilityMask.h"
#include "probe/CardProbeMain.h"
#include "surface/OpenGLContext.h"

namespace LP {
namespace {

constexpr double kNewestUnsupportedGLSL = 1.5;

bool CompileShader(std::ostream& out, const std::vector<const char*>& sources) {
    bool result = false;
    RunProbeGuarded(out, __FILE__, __LINE__, "LP::`anonymous-namespace'::CompileShader", [&] {
        OpenGLShader shader(sources);
        result = shader.CheckStatus();
    });
    return result;
}

bool HasShaderSupport(const char* glslVersion, const char* extensions) {
    return glslVersion && std::atof(glslVersion) > kNewestUnsupportedGLSL && extensions &&
           std::strstr(extensions, "GL_ARB_shader_objects") &&
           std::strstr(extensions, "GL_ARB_shading_language_100");
}

}  // namespace

void CheckPixelFormatShaders(std::uint32_t& mask, const char* glslVersion, const char* extensions,
                             const ShaderCompiler& compile) {
    bool ok = HasShaderSupport(glslVersion, extensions);
    const bool wants444 = (mask & kCapabilityShaders444) != 0;
    if (ok && wants444) ok = compile({kVUYAProgram});
    if (!ok) mask = (mask & ~kCapabilityShaders) | kCapabilityCpuOnly;
    if ((mask & kCapabilityShaders422) &&
        !compile({kYUYVChromaLumaProgram, k422ConversionProgram})) {
        mask &= ~kCapabilityShaders422;
    }
    if ((mask & kCapabilityShaders420) && !compile({kPlanarProgram}))
        mask &= ~kCapabilityShaders420;
}

void CheckPixelFormatShaders(std::ostream& out, std::uint32_t& mask) {
    CheckPixelFormatShaders(
        mask, CurrentGLString(GL_SHADING_LANGUAGE_VERSION), CurrentGLString(GL_EXTENSIONS),
        [&out](const std::vector<const char*>& sources) { return CompileShader(out, sources); });
}

}  // namespace LP
