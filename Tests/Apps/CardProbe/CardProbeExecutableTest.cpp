// The probe executable beside this test, run as the library runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ZL/Strings.h"
#include "probe/CapabilityMask.h"
#include "probe/ProbeProcess.h"
#include "support/ScopedEnvironment.h"
#include "support/TempConfigHome.h"

namespace {

std::string ApplicationFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
}

// The children read and write their settings in temporary folders.
class CardProbeExecutableTest : public ::testing::Test {
protected:
    lptest::TempConfigHome mConfig;
    lptest::ScopedEnvironment mCommonAppData{"LUMENPANE_COMMON_APPDATA", mConfig.Path()};
};

std::uint32_t RunProbe(std::uint16_t flags) {
    return LP::RunCardProbeAt(ZL::MakeString(ApplicationFolder()), flags, LP::kCardProbeTimeout);
}

TEST_F(CardProbeExecutableTest, AnswersAreMasksTheLauncherAccepts) {
    const std::uint32_t everything = RunProbe(LP::kProbeRequestEverything);
    EXPECT_EQ(everything & LP::kCapabilityShaders, LP::kCapabilityShaders) << everything;
    EXPECT_NE(everything & LP::kCapabilityHasOpenCL, 0u) << everything;
    EXPECT_EQ(everything & (LP::kCapabilityHasMetal | LP::kCapabilityCpuOnly), 0u) << everything;

    EXPECT_EQ(RunProbe(LP::kProbeRequestShaders), LP::kCapabilityShaders);
    EXPECT_EQ(RunProbe(LP::kProbeRequestCpuOnly), LP::kCapabilityCpuOnly)
        << "the cpu-only request on the software rasterizer";
    EXPECT_EQ(RunProbe(LP::kProbeRequestSoftwareRendererOnly), LP::kCapabilityHasMetal)
        << "the software-renderer-only answer keeps bit 6";
}

TEST_F(CardProbeExecutableTest, ReportOptionPrintsTheReport) {
    const std::string command = "'" + ApplicationFolder() + "CardProbe' --report " +
                                std::to_string(LP::kProbeRequestShaders);
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output.rfind("--- OpenGL Info ---\n", 0), 0u) << output;
    EXPECT_NE(output.find("\n   Shaders 422: 1\n"), std::string::npos) << output;
    EXPECT_NE(output.find("\n--- GPU Computation Info ---\n"), std::string::npos) << output;
}

}  // namespace
