// Implements probe/PixelFormatShaderCheck.h.
#include "probe/PixelFormatShaderCheck.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "probe/CapabilityMask.h"
#include "probe/CardProbeMain.h"
#include "programs/FrameFamilies.h"
#include "programs/OpenGLShader.h"
#include "surface/OpenGLContext.h"

namespace LP {
namespace {

// Narrows a capability mask to the shader families whose GLSL programs build in the current
// context. The stream overload reads the GL strings and passes CompileShader to the deciding
// overload, which checks version and extensions, then the gating families, then the others one by
// one. The mask changes in place, and a family whose bit is not set is never built.
constexpr double kNewestUnsupportedGLSL = 1.5;

bool CompileShader(std::ostream& out, const ShaderSources& sources) {
    // Stays false unless the guarded body gets as far as CheckStatus.
    bool result = false;
    RunProbeGuarded(out, __FILE__, __LINE__, "LP::`anonymous-namespace'::CompileShader", [&] {
        OpenGLShader shader(sources);
        result = shader.CheckStatus();
    });
    return result;
}

bool HasShaderSupport(const char* glslVersion, const char* extensions) {
    // atof reads the leading number only: "4.60 vendor" gives 4.6 and passes, while "1.50" fails
    // the strict comparison.
    return glslVersion && std::atof(glslVersion) > kNewestUnsupportedGLSL && extensions &&
           std::strstr(extensions, "GL_ARB_shader_objects") &&
           std::strstr(extensions, "GL_ARB_shading_language_100");
}

}  // namespace

void CheckPixelFormatShaders(std::uint32_t& mask, const char* glslVersion, const char* extensions,
                             const ShaderCompiler& compile) {
    // Every program the display may draw the family with, in order, up to
    // the first that fails.
    const auto builds = [&compile](const FrameFamily& family) {
        return std::all_of(
            family.programs.begin(), family.programs.end(),
            [&compile](const FrameProgram& program) { return compile(program.Sources()); });
    };
    bool ok = HasShaderSupport(glslVersion, extensions);
    for (const FrameFamily& family : kFrameFamilies) {
        if (ok && family.gatesEveryFamily && (mask & family.capabilityBit)) ok = builds(family);
    }
    // A failed gate turns mask 14 into 1, so the loop below finds no shader bit left to build. A
    // failed 4:2:2 family there turns 14 into 10.
    if (!ok) mask = (mask & ~kCapabilityShaders) | kCapabilityCpuOnly;
    for (const FrameFamily& family : kFrameFamilies) {
        if (!family.gatesEveryFamily && (mask & family.capabilityBit) && !builds(family))
            mask &= ~family.capabilityBit;
    }
}

void CheckPixelFormatShaders(std::ostream& out, std::uint32_t& mask) {
    CheckPixelFormatShaders(
        mask, CurrentGLString(GL_SHADING_LANGUAGE_VERSION), CurrentGLString(GL_EXTENSIONS),
        [&out](const ShaderSources& sources) { return CompileShader(out, sources); });
}

}  // namespace LP
