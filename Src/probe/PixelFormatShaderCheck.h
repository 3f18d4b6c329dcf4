// The probe's test of the GLSL conversion programs.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>

#include "programs/ShaderSources.h"

namespace LP {

// Builds one program from its texts and answers whether it runs in hardware.
using ShaderCompiler = std::function<bool(const ShaderSources& sources)>;

// Clears the shader bits of mask whose programs fail. Without GLSL above 1.5
// and the shader-object extensions, or when the 4:4:4 program was asked for
// and fails, every shader bit goes and cpu_only is set instead. Needs the
// tested context to be current.
void CheckPixelFormatShaders(std::ostream& out, std::uint32_t& mask);

// The same decisions for given GL strings (either may be null) and compiler.
void CheckPixelFormatShaders(std::uint32_t& mask, const char* glslVersion, const char* extensions,
                             const ShaderCompiler& compile);

}  // namespace LP
