// The probe report on this machine's real GL and OpenCL device.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "DK/DeviceKit.h"
#include "HST/Application.h"
#include "api/Lumenpane.h"
#include "probe/CapabilityMask.h"
#include "support/CapturingUsageLogger.h"
#include "support/ScopedEnvironment.h"
#include "support/TempConfigHome.h"
#include "surface/GLEntryPoints.h"
#include "surface/OpenGLContext.h"
#include "system/XConnection.h"

namespace {

namespace fs = std::filesystem;

// Splits at line ends and drops them. A blank line inside the text stays as an empty entry, but a
// final line end adds none: "a\n\nb\n" gives "a", "" and "b". The fixed line positions tested
// below rely on this.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Compares whole lines, so leading and trailing spaces count as part of the wanted text.
bool HasLine(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// The index of the first line equal to wanted; the size when none is.
size_t IndexOf(const std::vector<std::string>& lines, const std::string& wanted) {
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), wanted) - lines.begin());
}

struct DriverStrings {
    std::string vendor, renderer, version, glsl;
};

// glGetString needs a current context, so one is opened just for this call. Each answer is copied
// into a string before the context is destroyed on return. The order of the returned values must
// match the field order of DriverStrings.
DriverStrings ReadDriverStrings() {
    LP::OpenGLContext context(0, 0, nullptr, LP::kCapabilityShaders);
    const auto text = [](GLenum name) {
        return std::string(reinterpret_cast<const char*>(glGetString(name)));
    };
    return {text(GL_VENDOR), text(GL_RENDERER), text(GL_VERSION),
            text(GL_SHADING_LANGUAGE_VERSION)};
}

class CardProbeReportTest : public ::testing::Test {
protected:
    // The common folder lies inside the temporary config home, and the variable points there
    // before a test probes, so a driver list written by BlackList affects this fixture alone.
    void SetUp() override {
        mCommonAppData = mConfig.Path() + "/common";
        fs::create_directories(mCommonAppData);
        mCommonAppDataSetting.emplace("LUMENPANE_COMMON_APPDATA", mCommonAppData);
        LP::InitializeGLEntryPoints();
    }
    // Headless mode is a process-wide setting that one test turns on, so it is turned off here for
    // whichever test follows.
    void TearDown() override {
        HST::SetIsHeadless(false);
        EXPECT_EQ(DK::GetStartCount(), 0) << "every report stops the device library it started";
    }

    // Gives the report as the return value and the probe's answer through mask. Each call writes
    // to its own stream, so reports never mix.
    std::string Run(unsigned flags, unsigned& mask) {
        std::ostringstream out;
        mask = LP::CardProbeMain(out, flags);
        return out.str();
    }

    // Writes a list of two rows with fields split by "#". The first row names some other card; the
    // second carries this machine's exact strings, so a match has to come from a row that is not
    // the first. Call it before Run, since the probe reads the list while it runs.
    void BlackList(const DriverStrings& driver) {
        const std::string folder = mCommonAppData + "/Halvard/Reelwright Home";
        fs::create_directories(folder);
        std::ofstream(folder + "/BadDrivers.txt")
            << "Other#Card#TRUE#1.0#1.0#FALSE#0\n"
            << driver.vendor << "#" << driver.renderer << "#TRUE#" << driver.version << "#"
            << driver.glsl << "#FALSE#7\n";
    }

    lptest::TempConfigHome mConfig;
    std::string mCommonAppData;
    // Optional because the path is known only in SetUp. It is declared after mConfig and so
    // destroyed before it, while the temporary folder still exists.
    std::optional<lptest::ScopedEnvironment> mCommonAppDataSetting;
};

TEST_F(CardProbeReportTest, HeadlessProbeFindsEveryShaderAndTheOpenCLDevice) {
    // Read through a separate context before the probe starts, as an independent reference for the
    // report lines and the usage record.
    const DriverStrings driver = ReadDriverStrings();
    lptest::ScopedCapturingUsageLogger logger;
    HST::SetIsHeadless(true);
    unsigned mask = 0;
    const auto lines = Lines(Run(LP::kProbeRequestEverything, mask));

    EXPECT_EQ(mask & LP::kCapabilityShaders, LP::kCapabilityShaders);
    EXPECT_EQ(mask & LP::kCapabilityCpuOnly, 0u);
    EXPECT_NE(mask & LP::kCapabilityHasOpenCL, 0u) << "the OpenCL device passes its kernel test";
    EXPECT_NE(mask & LP::kCapabilityHasMetal, 0u)
        << "no Metal device fails, so the asked bit stays";

    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "--- OpenGL Info ---");
    EXPECT_EQ(lines[1], "Vendor: " + driver.vendor);
    EXPECT_EQ(lines[2], "Renderer: " + driver.renderer);
    EXPECT_EQ(lines[3], "OpenGL Version: " + driver.version);
    EXPECT_EQ(lines[4], "GLSL Version: " + driver.glsl);
    std::smatch count;
    // An assertion rather than an expectation, because the captured number is converted right
    // below. The pattern wants a first digit from 1 to 9, so a count of zero fails here.
    ASSERT_TRUE(std::regex_match(lines[5], count, std::regex(R"(Monitors: ([1-9][0-9]*))")))
        << "the headless probe fills the monitor table itself: " << lines[5];
    const int monitors = std::stoi(count[1]);
    for (int index = 0; index < monitors; ++index) {
        EXPECT_TRUE(HasLine(lines, "Monitor " + std::to_string(index) + " properties -")) << index;
    }
    EXPECT_EQ(lines[6], "Monitor 0 properties -");
    EXPECT_TRUE(
        std::regex_match(lines[7], std::regex(R"(   Size: \(0, 0, [1-9][0-9]*, [1-9][0-9]*\))")))
        << lines[7];
    EXPECT_TRUE(std::regex_match(lines[8], std::regex(R"(   Max texture size: [1-9][0-9]*)")))
        << lines[8];
    EXPECT_EQ(lines[9], "   Supports non-power of two: 1");
    EXPECT_EQ(lines[10], "   Shaders 444: 1");
    EXPECT_EQ(lines[11], "   Shaders 422: 1");
    EXPECT_EQ(lines[12], "   Shaders 420: 1");
    const size_t compute = IndexOf(lines, "--- GPU Computation Info ---");
    ASSERT_EQ(compute, 15u + 7u * static_cast<size_t>(monitors - 1));
    EXPECT_EQ(lines[compute - 2], "");
    EXPECT_EQ(lines[compute - 1], "");
    EXPECT_TRUE(
        std::regex_match(lines[compute + 1],
                         std::regex(R"(Found [1-9][0-9]* devices supporting GPU computation\.)")))
        << lines[compute + 1];
    // The heading ends with the space after the dash, so the whole-line comparison also shows that
    // nothing follows it on that line.
    EXPECT_TRUE(HasLine(lines, "OpenCL Device 0 - "));
    EXPECT_FALSE(HasLine(lines, "   * Not chosen because of kernel failure."));
    EXPECT_FALSE(HasLine(lines, "   * Not chosen because of allocation failure."));

    const auto records = logger->RecordsOf("GPUInfo");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "CardDriverInfo");
    const qrvcore::config::UsageRecord::Values expected = {{"Vendor", driver.vendor},
                                                           {"Renderer", driver.renderer},
                                                           {"OpenGL Version", driver.version},
                                                           {"GLSL Version", driver.glsl}};
    EXPECT_EQ(records[0].values, expected);
    EXPECT_EQ(LP::MonitorCount(), 0) << "the headless probe shuts the monitors down again";
}

TEST_F(CardProbeReportTest, EmptyMonitorTableStillProbesMonitorZero) {
    // Headless mode is off here and nothing else has filled the table, which is the state this
    // test depends on.
    ASSERT_EQ(LP::MonitorCount(), 0);
    unsigned mask = 0;
    const auto lines = Lines(Run(LP::kProbeRequestShaders, mask));
    EXPECT_EQ(mask, 14u);
    EXPECT_TRUE(HasLine(lines, "Monitors: 0"));
    const size_t properties = IndexOf(lines, "Monitor 0 properties -");
    // Also covers a missing heading: IndexOf then returns the size, and size plus one is not below
    // the size.
    ASSERT_LT(properties + 1, lines.size());
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test that leaves the size number open.
    EXPECT_EQ(lines[properties + 1].rfind("   Max texture size: ", 0), 0u)
        << "no size line without a monitor";
}

TEST_F(CardProbeReportTest, NoFlagsGivesTheOpenGLSectionOnly) {
    // Starts at a value other than the expected 0, so the check below shows that the probe's
    // answer was stored.
    unsigned mask = 1;
    const auto lines = Lines(Run(0, mask));
    EXPECT_EQ(mask, 0u);
    EXPECT_TRUE(HasLine(lines, "   Shaders 444: 0"));
    EXPECT_TRUE(HasLine(lines, "   Shaders 420: 0"));
    // The last line is still part of the monitor block: without flags not even the blank lines
    // before the computation section are written.
    EXPECT_EQ(lines.back(), "   Shaders 420: 0");
    EXPECT_FALSE(HasLine(lines, "--- GPU Computation Info ---"));
}

TEST_F(CardProbeReportTest, BlackListedDriverEndsTheProbe) {
    const DriverStrings driver = ReadDriverStrings();
    BlackList(driver);

    // The same driver is refused in both cases, but the request decides the outcome. Asking for
    // everything leaves the Metal bit in the mask and reports "MSSoftOnly"; asking for shaders
    // alone leaves 0 and reports "TotalFailureGxCard".
    const struct {
        unsigned flags;
        unsigned mask;
        const char* result;
    } cases[] = {{LP::kProbeRequestEverything, LP::kCapabilityHasMetal, "MSSoftOnly"},
                 {LP::kProbeRequestShaders, 0, "TotalFailureGxCard"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // A new logger for each case, so the record count below covers one probe and not the sum
        // of both.
        lptest::ScopedCapturingUsageLogger logger;
        // Capturing has to start before the probe runs and ends with GetCapturedStdout, which must
        // be called before the next case can capture again.
        testing::internal::CaptureStdout();
        unsigned mask = 99;
        const auto lines = Lines(Run(c.flags, mask));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Black-Listed Driver present\n");
        EXPECT_EQ(mask, c.mask);
        // The report breaks off right after the monitor's heading, before its size and shader
        // lines.
        EXPECT_EQ(lines.back(), "Monitor 0 properties -");
        EXPECT_FALSE(HasLine(lines, "Black-Listed Driver present"))
            << "the line goes to standard output";

        const auto records = logger->RecordsOf("GPUInfo");
        // The driver information comes first and the result second, so the count must be right
        // before index 1 is read.
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[1].name, "CardProbeResult");
        const qrvcore::config::UsageRecord::Values expected = {
            {"CardProbeResult", c.result},      {"CardProbeFallback", "FallingBackToMSSoftOnly"},
            {"Vendor", driver.vendor},          {"Renderer", driver.renderer},
            {"OpenGL Version", driver.version}, {"GLSL Version", driver.glsl}};
        EXPECT_EQ(records[1].values, expected);
    }
}

TEST_F(CardProbeReportTest, ContextThatCannotBeCreatedEndsTheProbeWithZero) {
    ASSERT_FALSE(lpsys::IsXConnectionOpen()) << "the connection must reopen on the bad display";
    unsigned mask = 99;
    std::vector<std::string> lines;
    {
        // The bad display is set for the probe alone; the block ends before the checks, so later
        // tests see the former value again.
        lptest::ScopedEnvironment display("DISPLAY", ":4077");
        lines = Lines(Run(LP::kProbeRequestEverything, mask));
    }
    EXPECT_EQ(mask, 0u);
    // The driver lines are still written when no context exists, with "Unknown" in place of the
    // strings.
    EXPECT_TRUE(HasLine(lines, "Vendor: Unknown"));
    EXPECT_TRUE(HasLine(lines, "GLSL Version: Unknown"));
    EXPECT_EQ(lines.back(), "   Unable to create context");
    EXPECT_FALSE(HasLine(lines, "--- GPU Computation Info ---"));
}

}  // namespace
