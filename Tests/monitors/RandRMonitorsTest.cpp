// The monitor table and the full-screen windows on the test server's own
// RandR monitors, changed with xrandr as a user's display settings would.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "api/Lumenpane.h"
#include "monitors/FullScreenWindows.h"
#include "monitors/Monitors.h"
#include "monitors/StationRecorder.h"
#include "support/HostDisplay.h"
#include "system/XConnection.h"

namespace {

using namespace std::chrono_literals;
using Rect = ZL::ParamRect<CRect>;

// Adds a virtual monitor; "screen" gives it the server's own output, so
// that it takes the place of the output's automatic monitor.
bool SetMonitor(const std::string& name, const Rect& rect, const std::string& output) {
    // The geometry has the form xrandr takes, pixels/millimetres for width and height and then the
    // offset, so Rect(960, 0, 1920, 1080) becomes "960/300x1080/200+960+0". The physical size is
    // the same 300 by 200 for any rectangle.
    const std::string geometry = std::to_string(rect.Width()) + "/300x" +
                                 std::to_string(rect.Height()) + "/200+" +
                                 std::to_string(rect.left) + "+" + std::to_string(rect.top);
    // The command has ended when system returns, and an exit status of 0 counts as success. Error
    // output is left visible, since the tests assert that adding works.
    return std::system(
               ("xrandr --setmonitor " + name + " " + geometry + " " + output + " >/dev/null")
                   .c_str()) == 0;
}

// Error output is dropped because TearDown also deletes monitors that a test never added or has
// already removed.
bool DeleteMonitor(const std::string& name) {
    return std::system(("xrandr --delmonitor " + name + " 2>/dev/null").c_str()) == 0;
}

bool IsChange(const ZL::Message& message) {
    return ZL::MessageCast<LP::DisplayConfigurationChanged>(message) != nullptr;
}

// The recorder is a member, so it is listening before a test body starts and its count covers the
// whole test.
class RandRMonitors : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mConnection.IsOpen()); }
    void TearDown() override {
        // The full-screen displays go first, so that removing the monitors below is not followed
        // by windows of this test.
        LP::ShutdownFullScreenDisplays();
        for (const char* name : {"LPLeft", "LPRight"}) DeleteMonitor(name);
    }

    // Waits for the broadcast of a change, then a while longer so that a
    // second broadcast for the same change would be seen.
    void ExpectChanges(std::size_t count) {
        // The count is the total since the test began, not since the last call: a second change is
        // awaited with 2. WaitFor is content with more records than asked for, so the exact
        // comparison after the pause is what catches a duplicate broadcast.
        EXPECT_TRUE(mChanges.WaitFor(count)) << "no broadcast for change " << count;
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(mChanges.Records().size(), count);
    }

    lpsys::XConnectionUse mConnection;
    // The recorded value is a plain true; what the tests use is the number of records.
    lptest::StationRecorder<bool> mChanges{LP::GetDisplayConfigurationChangedStationID(),
                                           [](const ZL::Message& message) -> std::optional<bool> {
                                               if (!IsChange(message)) return std::nullopt;
                                               return true;
                                           }};
};

TEST_F(RandRMonitors, TheTableListsTheServersMonitors) {
    ASSERT_TRUE(SetMonitor("LPLeft", Rect(0, 0, 960, 1080), "screen"));
    ASSERT_TRUE(SetMonitor("LPRight", Rect(960, 0, 1920, 1080), "none"));
    LP::InitializeMonitors();
    ASSERT_EQ(LP::MonitorCount(), 2);
    EXPECT_EQ(LP::GetMonitorSize(0), Rect(0, 0, 960, 1080));
    EXPECT_EQ(LP::GetMonitorSize(1), Rect(960, 0, 1920, 1080));
    // The virtual framebuffer reports no refresh rate.
    EXPECT_EQ(LP::GetMonitorFrameRate(0), qrvmediatypes::FrameRate(INT64_MAX));
}

TEST_F(RandRMonitors, WindowsFollowMonitorsAddedAndRemoved) {
    ASSERT_TRUE(SetMonitor("LPLeft", Rect(0, 0, 1920, 1080), "screen"));
    ASSERT_TRUE(SetMonitor("LPRight", Rect(1920, 0, 3840, 1200), "none"));
    // This call fills the monitor table too; InitializeMonitors is not called in this test.
    LP::EnableFullScreenDisplays();
    ASSERT_EQ(LP::MonitorCount(), 2);
    const HWND left = LP::GetFullScreenWindow(0);
    const HWND right = LP::GetFullScreenWindow(1);
    ASSERT_NE(left, 0u);
    ASSERT_NE(right, 0u);
    EXPECT_EQ(LP::GetWindowSize(left), Rect(0, 0, 1920, 1080));
    EXPECT_EQ(LP::GetWindowSize(right), Rect(1920, 0, 3840, 1200));
    EXPECT_FALSE(LP::IsViewShown(left));
    EXPECT_FALSE(LP::IsViewShown(right));
    // Both windows start hidden. The right one is shown here so that its being hidden after the
    // removal below is a real change.
    LP::ShowWindow(right);

    ASSERT_TRUE(DeleteMonitor("LPRight"));
    ExpectChanges(1);
    EXPECT_EQ(LP::MonitorCount(), 1);
    // The window outlives its monitor: index 1 still answers the same id, though the table now has
    // one entry.
    EXPECT_EQ(LP::GetFullScreenWindow(1), right);
    EXPECT_FALSE(LP::IsViewShown(right));

    // The monitor returns smaller, 1280 by 1024 instead of 1920 by 1200, so the last check shows
    // that the old window was reused and also resized.
    ASSERT_TRUE(SetMonitor("LPRight", Rect(1920, 0, 3200, 1024), "none"));
    ExpectChanges(2);
    ASSERT_EQ(LP::MonitorCount(), 2);
    EXPECT_EQ(LP::GetFullScreenWindow(0), left);
    EXPECT_EQ(LP::GetFullScreenWindow(1), right);
    EXPECT_EQ(LP::GetWindowSize(right), Rect(1920, 0, 3200, 1024));
}

// Shutdown is started while a listener is still busy with a broadcast. The listener then calls
// back into the library, which would hang if shutdown waited for it while holding a lock that
// GetFullScreenWindow needs.
TEST_F(RandRMonitors, ShutdownWaitsForAChangeBeingHandledWithoutDeadlock) {
    LP::EnableFullScreenDisplays();
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    lptest::StationRecorder<bool> slowListener(LP::GetDisplayConfigurationChangedStationID(),
                                               [&](const ZL::Message&) -> std::optional<bool> {
                                                   // Set before the sleep, so the test can start the
                                                   // shutdown inside these 300 ms.
                                                   entered = true;
                                                   std::this_thread::sleep_for(300ms);
                                                   LP::GetFullScreenWindow(0);
                                                   finished = true;
                                                   return true;
                                               });
    ASSERT_TRUE(SetMonitor("LPLeft", Rect(0, 0, 960, 1080), "screen"));
    ASSERT_TRUE(lptest::WaitUntil([&] { return entered.load(); }, 5000ms));

    auto shutdown = std::async(std::launch::async, [] { LP::ShutdownFullScreenDisplays(); });
    // The time limit turns a deadlock into a failed assertion. Once shutdown has returned, the
    // finished flag must be set, which shows that it waited for the listener.
    ASSERT_EQ(shutdown.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(finished);
    EXPECT_EQ(LP::MonitorCount(), 0);
}

// Reading the table does not by itself start watching the server: without EnableFullScreenDisplays
// there is no broadcast, and the count stays as first read.
TEST_F(RandRMonitors, NoChangeIsNoticedBeforeFullScreenDisplaysAreEnabled) {
    LP::InitializeMonitors();
    const int before = LP::MonitorCount();
    ASSERT_TRUE(SetMonitor("LPLeft", Rect(0, 0, 960, 1080), "screen"));
    ASSERT_TRUE(SetMonitor("LPRight", Rect(960, 0, 1920, 1080), "none"));
    // Nothing can be waited for when no broadcast is expected, so the test allows one time to
    // arrive.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(mChanges.Records().empty());
    EXPECT_EQ(LP::MonitorCount(), before);
}

}  // namespace
