// The display's programs on the real GL: which ones a capability mask
// builds, the checkerboard's among them.
#include "display/ShaderTable.h"

#include <gtest/gtest.h>

#include "programs/CapabilityBits.h"
#include "support/GLTestContext.h"

namespace {

using ShaderTableTest = lptest::GLContextTest<0>;

TEST_F(ShaderTableTest, TheCheckerboardProgramIsBuiltOnceWithTheOthersWhenItsGLSLPathIsOpen) {
    // The planar bits alone decide the checkerboard: both rows that contain them expect the
    // program, and the packed families without them do not.
    const struct {
        const char* name;
        std::uint32_t capabilities;
        bool checker;
    } cases[] = {
        {"no shader bits", 0, false},
        {"packed families only", LP::kCapabilityShaders444 | LP::kCapabilityShaders422, false},
        {"the planar family", LP::kCapabilityShaders420, true},
        {"every family", LP::kCapabilityShaders, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LP::ShaderTables tables = LP::BuildShaderTables(c.capabilities);
        // Compared as two booleans, so a program built without its bits fails as well as a missing
        // one. Being an ASSERT, it also keeps a null program from being dereferenced below.
        ASSERT_EQ(tables.checker != nullptr, c.checker);
        if (c.checker) {
            std::string log;
            EXPECT_TRUE(tables.checker->CheckStatus(&log)) << log;
        }
    }
}

}  // namespace
