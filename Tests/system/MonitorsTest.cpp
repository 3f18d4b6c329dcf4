// Listing monitors from the X server and their refresh rates.
#include "system/Monitors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "support/HostDisplay.h"
#include "system/XConnection.h"

namespace {

// Checks the monitor list that the library reads from the X server against layouts and modes that
// the tests set up with the xrandr command. Each test changes the server through a shell command,
// enumerates the monitors, and compares position, size and refresh rate. Those changes belong to
// the server, not to the test process, so they have to be undone for the tests that follow. The
// parameterized fixture does this in its teardown, while the virtual monitors are deleted inside
// their own test.
bool RunCommand(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

void ExpectMonitor(const lpsys::MonitorDescription& monitor, int x, int y, unsigned width,
                   unsigned height, unsigned hertz) {
    EXPECT_EQ(monitor.x, x);
    EXPECT_EQ(monitor.y, y);
    EXPECT_EQ(monitor.width, width);
    EXPECT_EQ(monitor.height, height);
    EXPECT_EQ(monitor.refreshHertz, hertz);
}

class MonitorsTest : public ::testing::Test {
protected:
    unsigned ScreenWidth() const { return DisplayWidth(mHost.Get(), DefaultScreen(mHost.Get())); }
    unsigned ScreenHeight() const { return DisplayHeight(mHost.Get(), DefaultScreen(mHost.Get())); }

    lpsys::XConnectionUse mConnection;
    lptest::HostDisplay mHost;
};

TEST_F(MonitorsTest, TheServersOwnOutputIsOneMonitorWithoutRefreshRate) {
    const auto monitors = lpsys::EnumerateSystemMonitors();
    ASSERT_EQ(monitors.size(), 1u);
    ExpectMonitor(monitors[0], 0, 0, ScreenWidth(), ScreenHeight(), 0);
}

TEST_F(MonitorsTest, VirtualMonitorsAreListedInTheServersOrder) {
    // The geometry reads width/millimetres x height/millimetres + x + y, and "none" ties the
    // monitor to no output. LPLeft is thus 800 x 600 at 0,0 and LPRight 1120 x 1080 at 800,0.
    ASSERT_TRUE(RunCommand("xrandr --setmonitor LPLeft 800/200x600/150+0+0 none"));
    ASSERT_TRUE(RunCommand("xrandr --setmonitor LPRight 1120/280x1080/270+800+0 none"));
    const auto monitors = lpsys::EnumerateSystemMonitors();
    // Deleted before the list is checked, because a failed ASSERT returns from the test at once
    // and would leave them on the server.
    RunCommand("xrandr --delmonitor LPLeft");
    RunCommand("xrandr --delmonitor LPRight");
    ASSERT_EQ(monitors.size(), 3u);
    ExpectMonitor(monitors[0], 0, 0, 800, 600, 0);
    ExpectMonitor(monitors[1], 800, 0, 1120, 1080, 0);
    // The virtual monitors claim no output, so the server's own one is still listed, after them.
    ExpectMonitor(monitors[2], 0, 0, ScreenWidth(), ScreenHeight(), 0);
}

struct ModeClock {
    // Kept as text because it is pasted into the xrandr command line as it stands.
    const char* megahertz;
    unsigned expectedHertz;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ModeClock. Without it a failing parameter is printed as raw bytes.
void PrintTo(const ModeClock& clock, std::ostream* out) {
    *out << clock.megahertz << " MHz";
}

// Modes of the screen's size with real timings; the output's original mode
// is put back afterwards.
class MonitorRefreshTest : public MonitorsTest, public ::testing::WithParamInterface<ModeClock> {
protected:
    void TearDown() override {
        // The order matters: a mode can be detached from the output only when it is not in use,
        // and removed only when no output lists it. Results are ignored so that cleanup also runs
        // through after a test that stopped early.
        RunCommand("xrandr --output screen --mode " + std::to_string(ScreenWidth()) + "x" +
                   std::to_string(ScreenHeight()));
        RunCommand("xrandr --delmode screen LPTestMode");
        RunCommand("xrandr --rmmode LPTestMode");
    }
};

TEST_P(MonitorRefreshTest, TheRefreshRateIsTruncatedToWholeHertz) {
    // Each group is visible size, sync start, sync end and total. The totals 2200 and 1125 set the
    // rate: one frame takes 2200 x 1125 = 2,475,000 pixel clocks, so 148.35 MHz gives 59.94 and is
    // expected as 59, not 60.
    const std::string size = std::to_string(ScreenWidth()) + " 2008 2052 2200 " +
                             std::to_string(ScreenHeight()) + " 1084 1089 1125";
    ASSERT_TRUE(RunCommand(std::string("xrandr --newmode LPTestMode ") + GetParam().megahertz +
                           " " + size));
    ASSERT_TRUE(RunCommand("xrandr --addmode screen LPTestMode"));
    ASSERT_TRUE(RunCommand("xrandr --output screen --mode LPTestMode"));
    const auto monitors = lpsys::EnumerateSystemMonitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0].refreshHertz, GetParam().expectedHertz);
}

// 148.5 MHz over 2200 x 1125 is 60 Hz; 148.35 MHz is 59.94 Hz; 74.25 MHz 30 Hz.
INSTANTIATE_TEST_SUITE_P(Clocks, MonitorRefreshTest,
                         ::testing::Values(ModeClock{"148.50", 60}, ModeClock{"148.35", 59},
                                           ModeClock{"74.25", 30}));

}  // namespace
