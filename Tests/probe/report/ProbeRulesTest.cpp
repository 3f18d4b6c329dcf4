// The report's rules that need no GL: the driver version's short form, the
// shader-bit decisions, the fault guard, and the probe executable's answer.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ProbeRequest.h"
#include "display/ShaderPrograms.h"
#include "probe/CardProbeMain.h"
#include "probe/PixelFormatShaderCheck.h"

namespace {

// Runs tables of inputs through the report's and the probe executable's decisions and compares the
// results with fixed answers. ScriptedCompiler takes the place of a real shader compiler:
// CheckPixelFormatShaders calls it for the programs it needs, and the test compares both the mask
// left behind and the number of programs built. The guard test provokes a real memory fault inside
// RunProbeGuarded. No state is shared between the tests.
TEST(DriverVersionFormTest, OnlyTwelveCharacterVersionsAreShortened) {
    // In a twelve-character version the first six characters are skipped, dots are dropped from
    // the rest, and a dot is put after the third one left: "9.18.13.4174" leaves "3.4174", then
    // "34174", then "341.74". When only dots are left the result is empty, without an added dot.
    // Versions of ten or thirteen characters stay as they are.
    const struct {
        const char* version;
        const char* shown;
    } cases[] = {
        {"9.18.13.4174", "341.74"},
        {"23.21.13.9135", "23.21.13.9135"},
        {"8.17.12.9573", "295.73"},
        {"535.104.05", "535.104.05"},
        {"", ""},
        {"abcdef.1.2.3", "123."},
        {"abcdef......", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LP::ReformatDriverVersion(c.version), c.shown) << c.version;
    }
}

// Records the programs the check builds and answers from a table.
struct ScriptedCompiler {
    // vuya decides the 4:4:4 bit, packed the 4:2:2 bit and planar the 4:2:0 bit.
    bool vuya = true;
    bool packed = true;
    bool planar = true;
    std::vector<std::vector<const char*>> built;

    // The returned function keeps a pointer to this object, so the object must outlive it and must
    // not be moved in between.
    LP::ShaderCompiler Get() {
        return [this](const std::vector<const char*>& sources) {
            built.push_back(sources);
            // Compares the pointers, not the text: a program is recognised only when the check
            // passes the very same constant.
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
    // Bits 2, 4 and 8 stand for 4:4:4, 4:2:2 and 4:2:0, and 1 for CPU only. Without usable GLSL,
    // or when 4:4:4 fails, the three shader bits go and 1 is set: 126 - 14 + 1 = 113. A failure of
    // 4:2:2 or 4:2:0 clears just its own bit: 14 - 4 = 10, 14 - 8 = 6. Formats not asked for are
    // not built, and a failed 4:4:4 ends the building after one program.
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
        // Goes in as the request and comes out as the answer.
        std::uint32_t mask = c.flags;
        LP::CheckPixelFormatShaders(mask, c.glsl, c.extensions, compiler.Get());
        EXPECT_EQ(mask, c.expected);
        EXPECT_EQ(compiler.built.size(), c.programsBuilt);
    }
}

TEST(ProbeGuardTest, CaughtFaultWritesTheNoticeWithoutLineEnd) {
    std::ostringstream out;
    bool after = false;
    EXPECT_FALSE(LP::RunProbeGuarded(out, __FILE__, __LINE__, "test", [&] {
        // Both volatiles keep the compiler from seeing the null and dropping the write that must
        // fault.
        volatile int* volatile pointer = nullptr;
        *pointer = 1;
        after = true;
    }));
    EXPECT_FALSE(after);
    EXPECT_EQ(out.str(), "Caught structured exception!");

    std::ostringstream quiet;
    EXPECT_TRUE(LP::RunProbeGuarded(quiet, __FILE__, __LINE__, "test", [] {}));
    EXPECT_EQ(quiet.str(), "");
}

TEST(ProbeExecutableTest, CommandLinesAreReadAsFlags) {
    using cardprobe::ParseProbeRequest;
    // A single-byte argument is the flags value itself: "~" is 126, and "\xC8" must be read as
    // unsigned to give 200. After --report the flags are a decimal number, or 126 when it is left
    // out.
    const struct {
        std::vector<const char*> argv;
        bool valid;
        std::uint32_t flags;
        bool report;
    } cases[] = {
        {{"CardProbe", "~"}, true, 126, false},
        {{"CardProbe", "\x01"}, true, 1, false},
        {{"CardProbe", "@"}, true, 64, false},
        {{"CardProbe", "\xC8"}, true, 200, false},
        {{"CardProbe", "--report"}, true, 126, true},
        {{"CardProbe", "--report", "14"}, true, 14, true},
        {{"CardProbe"}, false, 0, false},
        {{"CardProbe", "~~"}, false, 0, false},
        {{"CardProbe", "~", "~"}, false, 0, false},
        {{"CardProbe", "--report", "x"}, false, 0, false},
        {{"CardProbe", "--report", "-1"}, false, 0, false},
    };
    for (const auto& c : cases) {
        const auto request = ParseProbeRequest(static_cast<int>(c.argv.size()), c.argv.data());
        // Has to stop the test on a mismatch, before the flags of a request that may not exist are
        // read.
        ASSERT_EQ(request.has_value(), c.valid) << c.argv.size() << " arguments";
        if (!request) continue;
        EXPECT_EQ(request->flags, c.flags);
        EXPECT_EQ(request->report, c.report);
    }
}

TEST(ProbeExecutableTest, ExitCodeKeepsBitSixOnlyInTheSoftwareOnlyAnswer) {
    // Value 64 survives only when it is the whole mask; beside other bits it is removed: 126 - 64
    // = 62, 65 - 64 = 1, 96 - 64 = 32.
    const struct {
        std::uint32_t mask;
        int code;
    } cases[] = {{126, 62}, {64, 64}, {65, 1}, {110, 46}, {14, 14}, {1, 1}, {0, 0}, {96, 32}};
    for (const auto& c : cases) EXPECT_EQ(cardprobe::ProbeExitCode(c.mask), c.code) << c.mask;
    EXPECT_TRUE(cardprobe::WantsSoftwareRenderer(1));
    EXPECT_TRUE(cardprobe::WantsSoftwareRenderer(64));
    // Contains both 1 and 64, yet is refused: the mask is compared as a whole, not bit by bit.
    EXPECT_FALSE(cardprobe::WantsSoftwareRenderer(65));
    EXPECT_FALSE(cardprobe::WantsSoftwareRenderer(126));
}

}  // namespace
