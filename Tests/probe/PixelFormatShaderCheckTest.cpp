// The shader-bit decisions of the probe over a scripted compiler.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/ShaderPrograms.h"
#include "probe/PixelFormatShaderCheck.h"

namespace {

// Records the programs the check builds and answers from a table.
struct ScriptedCompiler {
    bool vuya = true;
    bool packed = true;
    bool planar = true;
    std::vector<std::vector<const char*>> built;

    LP::ShaderCompiler Get() {
        return [this](const std::vector<const char*>& sources) {
            built.push_back(sources);
            if (sources == std::vector<const char*>{LP::kVUYAProgram}) return vuya;
            if (sources ==
                std::vector<const char*>{LP::kYUYVChromaLumaProgram, LP::k422ConversionProgram}) {
                return packed;
            }
            if (sources == std::vector<const char*>{LP::kPlanarProgram}) return planar;
            ADD_FAILURE() << "unexpected program";
            return false;
        };
    }
};

constexpr const char* kBothExtensions =
    "GL_ARB_multitexture GL_ARB_shader_objects GL_ARB_shading_language_100";

TEST(PixelFormatShaderCheckTest, MaskFollowsGLSLSupportAndCompileResults) {
    const struct {
        const char* name;
        std::uint32_t flags;
        const char* glsl;
        const char* extensions;
        bool vuya, packed, planar;
        std::uint32_t expected;
        size_t programsBuilt;
    } cases[] = {
        {"everything works", 126, "4.50", kBothExtensions, true, true, true, 126, 3},
        {"GLSL 1.50 is too old", 126, "1.50", kBothExtensions, true, true, true, 113, 0},
        {"GLSL 1.51 is enough", 14, "1.51", kBothExtensions, true, true, true, 14, 3},
        {"no GLSL string", 14, nullptr, kBothExtensions, true, true, true, 1, 0},
        {"no extension string", 14, "4.50", nullptr, true, true, true, 1, 0},
        {"one extension missing", 14, "4.50", "GL_ARB_shader_objects", true, true, true, 1, 0},
        {"4:4:4 fails: cpu only", 126, "4.50", kBothExtensions, false, true, true, 113, 1},
        {"4:4:4 runs in software", 2, "4.50", kBothExtensions, false, true, true, 1, 1},
        {"4:2:2 fails alone", 14, "4.50", kBothExtensions, true, false, true, 10, 3},
        {"4:2:0 fails alone", 14, "4.50", kBothExtensions, true, true, false, 6, 3},
        {"4:2:2 asked without 4:4:4", 4, "4.50", kBothExtensions, false, true, false, 4, 1},
        {"flags 0 with GLSL", 0, "4.50", kBothExtensions, true, true, true, 0, 0},
        {"flags 0 without GLSL", 0, "1.10", kBothExtensions, true, true, true, 1, 0},
        {"CUDA asked on an old GLSL", 16, "1.20", kBothExtensions, true, true, true, 17, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedCompiler compiler;
        compiler.vuya = c.vuya;
        compiler.packed = c.packed;
        compiler.planar = c.planar;
        std::uint32_t mask = c.flags;
        LP::CheckPixelFormatShaders(mask, c.glsl, c.extensions, compiler.Get());
        EXPECT_EQ(mask, c.expected);
        EXPECT_EQ(compiler.built.size(), c.programsBuilt);
    }
}

}  // namespace
