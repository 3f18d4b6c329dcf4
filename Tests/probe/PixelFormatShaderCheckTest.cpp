// The shader-bit decisions of the probe over a scripted compiler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "probe/CapabilityMask.h"
#include "probe/PixelFormatShaderCheck.h"
#include "programs/FrameFamilies.h"

namespace {

using namespace LP;

// Records the programs the check builds and answers whether each program
// of a family builds: none of a failing family, nor the one program named
// in failingProgram; families beside the three build.
struct ScriptedCompiler {
    // These three flags answer for the 4:4:4, 4:2:2 and 4:2:0 families in turn; Builds picks one
    // by capability bit, and a false flag fails every program of its family.
    bool vuya = true;
    bool packed = true;
    bool planar = true;
    // Compared as a std::string with each program's name, so the text decides and not the pointer.
    const char* failingProgram = "";
    // Grows by one entry per compiler call, failed builds included, so its size tells how far the
    // check went before it stopped.
    std::vector<ShaderSources> built;

    bool Builds(std::uint32_t familyBit) const {
        switch (familyBit) {
            case kCapabilityShaders444:
                return vuya;
            case kCapabilityShaders422:
                return packed;
            case kCapabilityShaders420:
                return planar;
        }
        return true;
    }

    // The returned function captures this, so the ScriptedCompiler must stay alive and in place
    // for as long as the function may be called.
    ShaderCompiler Get() {
        return [this](const ShaderSources& sources) {
            built.push_back(sources);
            // The sources carry no name, so the program is identified by comparing them with those
            // of each table entry; the first match gives the answer.
            for (const FrameFamily& family : kFrameFamilies) {
                for (const FrameProgram& program : family.programs) {
                    if (sources == program.Sources())
                        return Builds(family.capabilityBit) &&
                               std::string(program.name) != failingProgram;
                }
            }
            ADD_FAILURE() << "unexpected program";
            return false;
        };
    }
};

// With this list the check goes on to compile; the case below that has GL_ARB_shader_objects alone
// stops before the first build.
constexpr const char* kBothExtensions =
    "GL_ARB_multitexture GL_ARB_shader_objects GL_ARB_shading_language_100";

// The probe program of each family is the one the display uses for it.
TEST(PixelFormatShaderCheckTest, ProbeProgramsAreTheVUYAPackedYUYVAndPlanarPrograms) {
    const struct {
        std::uint32_t bit;
        const char* program;
    } cases[] = {{kCapabilityShaders444, "VUYA"},
                 {kCapabilityShaders422, "YUYV"},
                 {kCapabilityShaders420, "planar"}};
    for (const auto& c : cases) {
        const auto family = std::find_if(
            std::begin(kFrameFamilies), std::end(kFrameFamilies),
            [&](const FrameFamily& candidate) { return candidate.capabilityBit == c.bit; });
        // Stops the test here, because the lines below dereference the iterator.
        ASSERT_NE(family, std::end(kFrameFamilies)) << c.program;
        EXPECT_EQ(family->programs.front().name, std::string(c.program));
        EXPECT_EQ(family->gatesEveryFamily, c.bit == kCapabilityShaders444) << c.program;
    }
}

// How many programs the family of bit has; with no bit, every family's.
size_t ProgramsOf(std::uint32_t bit = 0) {
    size_t count = 0;
    for (const FrameFamily& family : kFrameFamilies) {
        if (bit == 0 || family.capabilityBit == bit) count += family.programs.size();
    }
    return count;
}

TEST(PixelFormatShaderCheckTest, MaskFollowsGLSLSupportAndCompileResults) {
    // Both counts come from the table, so a program added to a family moves the expected numbers
    // with it.
    const size_t kEveryProgram = ProgramsOf();
    // What a request for everything comes down to when shaders are out: the device bits pass
    // through untouched and the CPU-only bit stays.
    constexpr std::uint32_t kCpuOnlyAndDevices =
        kCapabilityCpuOnly | kCapabilityHasCuda | kCapabilityHasOpenCL | kCapabilityHasMetal;
    const struct {
        const char* name;
        std::uint32_t flags;
        const char* glsl;
        const char* extensions;
        // A failing 4:4:4 family ends the check only when its bit was requested. With
        // kCapabilityShaders422 alone in the flags, vuya = false changes nothing and the 4:2:2 bit
        // survives.
        bool vuya, packed, planar;
        // Unusable GLSL adds the CPU-only bit even when nobody asked for it: CUDA alone comes back
        // as CUDA plus CPU-only, and 0 as CPU-only. With usable GLSL, 0 stays 0.
        std::uint32_t expected;
        // A family is given up at its first failed build. If one held 4 programs, a failure at the
        // first would cost 1 build and save 3, hence all programs less the family's, plus 1.
        size_t programsBuilt;
    } cases[] = {
        {"everything works", kProbeRequestEverything, "4.50", kBothExtensions, true, true, true,
         kProbeRequestEverything, kEveryProgram},
        {"GLSL 1.50 is too old", kProbeRequestEverything, "1.50", kBothExtensions, true, true, true,
         kCpuOnlyAndDevices, 0},
        {"GLSL 1.51 is enough", kProbeRequestShaders, "1.51", kBothExtensions, true, true, true,
         kProbeRequestShaders, kEveryProgram},
        {"no GLSL string", kProbeRequestShaders, nullptr, kBothExtensions, true, true, true,
         kCapabilityCpuOnly, 0},
        {"no extension string", kProbeRequestShaders, "4.50", nullptr, true, true, true,
         kCapabilityCpuOnly, 0},
        {"one extension missing", kProbeRequestShaders, "4.50", "GL_ARB_shader_objects", true, true,
         true, kCapabilityCpuOnly, 0},
        {"4:4:4 fails: cpu only", kProbeRequestEverything, "4.50", kBothExtensions, false, true,
         true, kCpuOnlyAndDevices, 1},
        {"4:4:4 runs in software", kCapabilityShaders444, "4.50", kBothExtensions, false, true,
         true, kCapabilityCpuOnly, 1},
        {"4:2:2 fails alone", kProbeRequestShaders, "4.50", kBothExtensions, true, false, true,
         kProbeRequestShaders & ~kCapabilityShaders422,
         kEveryProgram - ProgramsOf(kCapabilityShaders422) + 1},
        {"4:2:0 fails alone", kProbeRequestShaders, "4.50", kBothExtensions, true, true, false,
         kProbeRequestShaders & ~kCapabilityShaders420,
         kEveryProgram - ProgramsOf(kCapabilityShaders420) + 1},
        {"4:2:2 asked without 4:4:4", kCapabilityShaders422, "4.50", kBothExtensions, false, true,
         false, kCapabilityShaders422, ProgramsOf(kCapabilityShaders422)},
        {"flags 0 with GLSL", 0, "4.50", kBothExtensions, true, true, true, 0, 0},
        {"flags 0 without GLSL", 0, "1.10", kBothExtensions, true, true, true, kCapabilityCpuOnly,
         0},
        {"CUDA asked on an old GLSL", kCapabilityHasCuda, "1.20", kBothExtensions, true, true, true,
         kCapabilityHasCuda | kCapabilityCpuOnly, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new compiler for each case, so built starts empty and its size counts this case alone.
        ScriptedCompiler compiler;
        compiler.vuya = c.vuya;
        compiler.packed = c.packed;
        compiler.planar = c.planar;
        // The check edits the mask in place: the request goes in and the answer comes out of the
        // same variable.
        std::uint32_t mask = c.flags;
        CheckPixelFormatShaders(mask, c.glsl, c.extensions, compiler.Get());
        EXPECT_EQ(mask, c.expected);
        EXPECT_EQ(compiler.built.size(), c.programsBuilt);
    }
}

// Every program of a family is built, not only its first: one that fails
// takes its family's bit away.
TEST(PixelFormatShaderCheckTest, AnyProgramOfAFamilyThatFailsClearsItsBit) {
    for (const FrameFamily& family : kFrameFamilies) {
        // A failure in the gating family takes all shader bits away and leaves CPU-only, so the
        // one-bit expectation below does not fit it.
        if (family.gatesEveryFamily) continue;
        for (const FrameProgram& program : family.programs) {
            SCOPED_TRACE(program.name);
            ScriptedCompiler compiler;
            compiler.failingProgram = program.name;
            std::uint32_t mask = kProbeRequestShaders;
            CheckPixelFormatShaders(mask, "4.50", kBothExtensions, compiler.Get());
            EXPECT_EQ(mask, kProbeRequestShaders & ~family.capabilityBit);
        }
    }
}

}  // namespace
