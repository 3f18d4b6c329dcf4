// Shader builds: verdict and log from the compile and link state, and missing entry points.
#include "programs/OpenGLShader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using LP::EvaluateShaderBuild;
using LP::OpenGLShader;
using LP::ShaderBuildState;

// Each row runs twice, once with a log string and once with null, so the verdict is shown not to
// depend on whether the caller wants the log.
TEST(ShaderBuildVerdictTest, VerdictAndAppendedLogFollowTheCompileAndLinkState) {
    struct Case {
        const char* name;
        // Filled by position in the rows: compiled, linked, shader log, program log.
        ShaderBuildState state;
        bool expected;
        const char* expectedLog;
    };
    // The shader log counts only when compilation failed, while the program log is appended either
    // way. With both present they join in that order with no separator, so "bad shader" and "not
    // linked" give "bad shadernot linked".
    const Case cases[] = {
        {"clean build", {true, true, "", ""}, true, ""},
        {"compile error",
         {false, false, "0:3(1): error: syntax error", ""},
         false,
         "0:3(1): error: syntax error"},
        {"compile error with a program log",
         {false, false, "bad shader", "not linked"},
         false,
         "bad shadernot linked"},
        {"link error",
         {true, false, "", "error: unresolved main"},
         false,
         "error: unresolved main"},
        {"linked in software",
         {true, true, "", "Fragment shader will run in software."},
         false,
         "Fragment shader will run in software."},
        {"linked with a warning",
         {true, true, "", "warning: unused uniform"},
         true,
         "warning: unused uniform"},
        {"shader log kept out once compiled", {true, true, "compiler note", ""}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text already in the log must survive, which tells appending from overwriting; a
        // clean build leaves exactly "earlier:".
        std::string log = "earlier:";
        EXPECT_EQ(EvaluateShaderBuild(c.state, &log), c.expected);
        EXPECT_EQ(log, std::string("earlier:") + c.expectedLog);
        EXPECT_EQ(EvaluateShaderBuild(c.state, nullptr), c.expected) << "without a log";
    }
}

TEST(ShaderBuildVerdictTest, SoftwareTextMustBeExact) {
    // "runs in software" has an extra s that breaks up the matched words, so a linked program
    // still passes.
    EXPECT_TRUE(EvaluateShaderBuild({true, true, "", "runs in software"}, nullptr));
    EXPECT_TRUE(EvaluateShaderBuild({true, true, "", "Run In Software"}, nullptr));
    EXPECT_FALSE(EvaluateShaderBuild({true, true, "", "...will run in software"}, nullptr));
}

// In a process whose entry points were never loaded every program entry
// point is null: the build fails instead of calling through one.
TEST(OpenGLShaderTest, WithoutLoadedEntryPointsTheBuildFailsWithoutACall) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The statement runs in a child process, where a call through a null pointer would end in a
    // signal rather than exit code 0. Code 2 means the entry points were loaded after all, and 3
    // that the status, program or log was wrong.
    EXPECT_EXIT(
        {
            if (glCreateProgram != nullptr) std::exit(2);
            const OpenGLShader shader("void main() { gl_FragColor = vec4(1.0); }");
            std::string log;
            std::exit(!shader.CheckStatus(&log) && shader.GetProgram() == 0 && !log.empty() ? 0
                                                                                            : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
