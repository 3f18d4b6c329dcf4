// The probe executable beside this test, run as the library runs it.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "ZL/Strings.h"
#include "probe/CapabilityMask.h"
#include "probe/ProbeProcess.h"
#include "support/PrivateXServer.h"
#include "support/Sanitizers.h"
#include "support/ScopedEnvironment.h"
#include "support/TempConfigHome.h"
#include "system/ChildProcess.h"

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

// The X server dies while the probe runs, at several moments of its work
// (opening the connection, making contexts, compiling, tearing down): the
// probe must still end well before the launcher's time limit.
TEST_F(CardProbeExecutableTest, ProbeEndsPromptlyWhenItsXServerDies) {
    using namespace std::chrono;
    constexpr auto kPromptEnd = seconds(5);
    for (const int delayMs : {0, 50, 80, 120, 200, 400, 800}) {
        SCOPED_TRACE("server killed after " + std::to_string(delayMs) + " ms");
        lptest::PrivateXServer server;
        ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
        const lptest::ScopedEnvironment display("DISPLAY", server.Display());
        const auto start = steady_clock::now();
        auto run = std::async(std::launch::async, [] {
            return lpsys::RunChildProcess(ApplicationFolder() + "CardProbe",
                                          {std::string(1, char(LP::kProbeRequestEverything))},
                                          LP::kCardProbeTimeout);
        });
        std::this_thread::sleep_for(milliseconds(delayMs));
        server.Kill();
        const lpsys::ChildOutcome outcome = run.get();
        if (outcome.state == lpsys::ChildState::kTimedOut) ::kill(outcome.processId, SIGKILL);
        EXPECT_NE(outcome.state, lpsys::ChildState::kTimedOut);
        EXPECT_LT(steady_clock::now() - start, kPromptEnd);
    }
}

// The GL and GLX calls a preloaded shim makes fault once, in turn.
constexpr const char* kFaultSites[] = {"glXMakeCurrent", "glXCreateNewContext", "glGetIntegerv",
                                       "glGetString"};

// A probe whose driver faults ends at once with its answer (0: the fault
// ends the report), instead of hanging in what the fault left behind.
TEST_F(CardProbeExecutableTest, ProbeThatFaultsEndsAtOnceWithItsAnswer) {
    if (lptest::kSanitizerRefusesPreloadedShims)
        GTEST_SKIP() << lptest::kSanitizerRefusesPreloadedShims;
    using namespace std::chrono;
    const lptest::ScopedEnvironment preload("LD_PRELOAD", GL_FAULT_SHIM);
    for (const char* site : kFaultSites) {
        SCOPED_TRACE(site);
        const lptest::ScopedEnvironment faultAt("LUMENPANE_FAULT_AT", site);
        const auto start = steady_clock::now();
        const lpsys::ChildOutcome outcome = lpsys::RunChildProcess(
            ApplicationFolder() + "CardProbe", {std::string(1, char(LP::kProbeRequestShaders))},
            LP::kCardProbeTimeout);
        if (outcome.state == lpsys::ChildState::kTimedOut) ::kill(outcome.processId, SIGKILL);
        EXPECT_EQ(outcome.state, lpsys::ChildState::kExited);
        EXPECT_EQ(outcome.exitCode, 0u);
        EXPECT_LT(steady_clock::now() - start, seconds(5));
    }
}

}  // namespace
