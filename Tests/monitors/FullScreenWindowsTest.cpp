// Full-screen windows over a scripted display source on a real X server:
// one window per monitor, kept in its slot across display changes, the
// broadcast that follows a change, and the shutdown.
#include <gtest/gtest.h>

#include <vector>

#include "FK/PlatformWindowManager.h"
#include "api/Lumenpane.h"
#include "monitors/FullScreenWindows.h"
#include "monitors/ScriptedDisplaySource.h"
#include "monitors/StationRecorder.h"
#include "support/HostDisplay.h"
#include "system/XConnection.h"

namespace {

using lptest::Monitor;
using Rect = ZL::ParamRect<CRect>;

// What a DisplayConfigurationChanged handler sees of the library.
struct ChangeSeen {
    // The last monitor and its window are the ones recorded because they show whether a newly
    // added entry was already in place.
    int monitorCount;
    Rect lastMonitor;
    Rect lastWindow;
};

// The queries run inside the broadcast, so the record holds the state a handler would find at that
// moment. Reading the same values after the change would not show whether the tables were updated
// before or after the message.
std::optional<ChangeSeen> SeeChange(const ZL::Message& message) {
    if (!ZL::MessageCast<LP::DisplayConfigurationChanged>(message)) return std::nullopt;
    const int count = LP::MonitorCount();
    return ChangeSeen{count, LP::GetMonitorSize(count - 1),
                      LP::GetWindowSize(LP::GetFullScreenWindow(count - 1))};
}

class FullScreenWindows : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mConnection.IsOpen()); }
    void TearDown() override { LP::ShutdownFullScreenDisplays(); }

    // The devices go in first, because enabling reads the source to decide how many windows to
    // make and where.
    void EnableWith(std::vector<LP::DisplayDevice> devices) {
        mSource->SetDevices(std::move(devices));
        LP::EnableFullScreenDisplays();
    }

    // Calls the change handler directly instead of provoking a server event, so the tables,
    // windows and broadcasts are up to date when it returns and the tests need no waiting.
    void ChangeTo(std::vector<LP::DisplayDevice> devices) {
        mSource->SetDevices(std::move(devices));
        LP::OnDisplayChange();
    }

    // Declared first and so destroyed last: the connection is still held while the display source
    // and the host's display are taken down.
    lpsys::XConnectionUse mConnection;
    lptest::HostDisplay mHost;
    lptest::InstalledDisplaySource mSource;
};

// Filling the monitor table and making windows are separate steps: after the first alone a monitor
// is counted, but its window slot still answers 0.
TEST_F(FullScreenWindows, NoWindowsBeforeFullScreenDisplaysAreEnabled) {
    mSource->SetDevices({Monitor(0, 0, 1920, 1080)});
    LP::InitializeMonitors();
    EXPECT_EQ(LP::MonitorCount(), 1);
    EXPECT_EQ(LP::GetFullScreenWindow(0), 0u);
}

TEST_F(FullScreenWindows, EachMonitorGetsAHiddenWindowCoveringItExactly) {
    // Monitor takes a position and a size, Rect takes left, top, right and bottom. The second
    // monitor at 1920 with width 1920 therefore ends at 3840.
    const Rect rects[] = {Rect(0, 0, 1920, 1080), Rect(1920, 0, 3840, 1200)};
    EnableWith({Monitor(0, 0, 1920, 1080), Monitor(1920, 0, 1920, 1200)});
    ASSERT_EQ(LP::MonitorCount(), 2);
    const HWND windows[] = {LP::GetFullScreenWindow(0), LP::GetFullScreenWindow(1)};
    EXPECT_NE(windows[0], windows[1]);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(LP::IsValidView(windows[i]));
        EXPECT_FALSE(LP::IsViewShown(windows[i]));
        EXPECT_EQ(LP::GetWindowSize(windows[i]), rects[i]);
        EXPECT_EQ(LP::GetMonitorSize(i), rects[i]);
        // The class carries the slot's index and is used for both the instance and the class name,
        // so slot 1 reads "OpenGL1/OpenGL1".
        const std::string className = "OpenGL" + std::to_string(i);
        EXPECT_EQ(mHost.GetClass(windows[i]), className + "/" + className);
        EXPECT_EQ(mHost.GetName(windows[i]), "Monitor");
        // The library itself holds one dependency on each window for as long as the slot exists;
        // shutdown gives it back.
        EXPECT_EQ(FK::PlatformWindowManager::GetDependencyCount(windows[i]), 1);
        // A click must not take the focus from the host's window.
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(mHost.Get(), windows[i], &attributes));
        EXPECT_TRUE(attributes.override_redirect);
        // Xlib returns null when the window has no hints, and otherwise a structure that the
        // caller must free.
        XWMHints* hints = XGetWMHints(mHost.Get(), windows[i]);
        ASSERT_NE(hints, nullptr);
        // The input field means something only when this flag is set, so the flag is checked
        // before the value.
        EXPECT_TRUE(hints->flags & InputHint);
        EXPECT_FALSE(hints->input);
        XFree(hints);
    }
    // Covers one below the first slot, the first index past the last one, and one far beyond. All
    // give 0 rather than a window.
    for (int index : {-1, 2, 100}) EXPECT_EQ(LP::GetFullScreenWindow(index), 0u) << index;
}

TEST_F(FullScreenWindows, OneHiddenNotificationWindowLivesFromEnableToShutdown) {
    // Searches the root's children by class through the test's own connection, so it finds windows
    // of this kind without needing a handle from the library.
    const auto notificationWindows = [&] {
        std::vector<Window> found;
        for (Window child : mHost.Children(mHost.Root())) {
            if (mHost.GetClass(child) ==
                "InvisibleDisplayChangeNotificationWindow/InvisibleDisplayChangeNotificationWindow")
                found.push_back(child);
        }
        return found;
    };
    // Starting from none ensures that the window found later was made by this test's enabling.
    ASSERT_TRUE(notificationWindows().empty());
    EnableWith({Monitor(0, 0, 1920, 1080)});
    // The second call must not add another notification window, which the count of one below
    // checks.
    LP::EnableFullScreenDisplays();
    const std::vector<Window> made = notificationWindows();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_FALSE(LP::IsViewShown(made[0]));
    EXPECT_EQ(LP::GetWindowSize(made[0]), Rect(0, 0, 1, 1));
    EXPECT_EQ(mHost.GetName(made[0]), "");

    LP::ShutdownFullScreenDisplays();
    EXPECT_TRUE(notificationWindows().empty());
}

TEST_F(FullScreenWindows, EnablingAgainKeepsTheWindows) {
    EnableWith({Monitor(0, 0, 1920, 1080)});
    const HWND window = LP::GetFullScreenWindow(0);
    LP::EnableFullScreenDisplays();
    EXPECT_EQ(LP::GetFullScreenWindow(0), window);
}

// A slot keeps its window even when its monitor goes away, so a handle obtained earlier stays
// valid and names the same slot once a monitor fills it again.
TEST_F(FullScreenWindows, AnUnpluggedMonitorsWindowIsHiddenAndKeptThenMovedWhenItReturns) {
    EnableWith({Monitor(0, 0, 1920, 1080), Monitor(1920, 0, 1920, 1200)});
    const HWND first = LP::GetFullScreenWindow(0);
    const HWND second = LP::GetFullScreenWindow(1);
    LP::ShowWindow(second);
    ASSERT_TRUE(LP::IsViewShown(second));

    // With one monitor left, slot 1 lies beyond the monitor count and yet still answers with its
    // window, hidden and with its dependency held.
    ChangeTo({Monitor(0, 0, 1920, 1080)});
    EXPECT_EQ(LP::MonitorCount(), 1);
    EXPECT_EQ(LP::GetFullScreenWindow(1), second);
    EXPECT_TRUE(LP::IsValidView(second));
    EXPECT_FALSE(LP::IsViewShown(second));
    EXPECT_EQ(FK::PlatformWindowManager::GetDependencyCount(second), 1);
    EXPECT_EQ(LP::GetWindowSize(first), Rect(0, 0, 1920, 1080));

    // Both slots get new geometry here: the first window shrinks in place and the second moves to
    // 1280 and ends at 1280 + 2560 = 3840. The handles are unchanged.
    ChangeTo({Monitor(0, 0, 1280, 1024), Monitor(1280, 0, 2560, 1440)});
    ASSERT_EQ(LP::MonitorCount(), 2);
    EXPECT_EQ(LP::GetFullScreenWindow(0), first);
    EXPECT_EQ(LP::GetFullScreenWindow(1), second);
    EXPECT_EQ(LP::GetWindowSize(first), Rect(0, 0, 1280, 1024));
    EXPECT_EQ(LP::GetWindowSize(second), Rect(1280, 0, 3840, 1440));
}

// Slots follow the order of the devices, not their place on the desktop: the monitor left of the
// first one, from -800 to 0, comes third and gets slot 2 and the class "OpenGL2".
TEST_F(FullScreenWindows, AThirdMonitorGetsANewWindow) {
    EnableWith({Monitor(0, 0, 1920, 1080)});
    const HWND first = LP::GetFullScreenWindow(0);
    ChangeTo({Monitor(0, 0, 1920, 1080), Monitor(1920, 0, 800, 600), Monitor(-800, 0, 800, 600)});
    EXPECT_EQ(LP::GetFullScreenWindow(0), first);
    EXPECT_EQ(LP::GetWindowSize(LP::GetFullScreenWindow(1)), Rect(1920, 0, 2720, 600));
    EXPECT_EQ(LP::GetWindowSize(LP::GetFullScreenWindow(2)), Rect(-800, 0, 0, 600));
    EXPECT_EQ(mHost.GetClass(LP::GetFullScreenWindow(2)), "OpenGL2/OpenGL2");
}

TEST_F(FullScreenWindows, EachChangeIsBroadcastOnceAfterTheTableWasReplaced) {
    EnableWith({Monitor(0, 0, 1920, 1080)});
    // The recorder starts listening after enabling, so the records contain only what the two
    // changes below broadcast.
    lptest::StationRecorder<ChangeSeen> changes(LP::GetDisplayConfigurationChangedStationID(),
                                                SeeChange);
    ASSERT_TRUE(changes.IsListening());

    ChangeTo({Monitor(0, 0, 1920, 1080), Monitor(1920, 0, 1280, 1024)});
    auto seen = changes.Records();
    // One record for a change that added a monitor, a window and a position: the message is sent
    // once per change, not once per monitor.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].monitorCount, 2);
    EXPECT_EQ(seen[0].lastMonitor, Rect(1920, 0, 3200, 1024));
    // The new window already covers the new monitor, up to 1920 + 1280 = 3200, so windows are made
    // and placed before the broadcast.
    EXPECT_EQ(seen[0].lastWindow, Rect(1920, 0, 3200, 1024));

    ChangeTo({Monitor(0, 0, 800, 600)});
    seen = changes.Records();
    ASSERT_EQ(seen.size(), 2u);
    // The count has already dropped to 1 inside the handler, so the last monitor is now the one in
    // slot 0 with its new size.
    EXPECT_EQ(seen[1].monitorCount, 1);
    EXPECT_EQ(seen[1].lastMonitor, Rect(0, 0, 800, 600));
}

TEST_F(FullScreenWindows, ShutdownEmptiesBothTablesAndReleasesTheWindows) {
    EnableWith({Monitor(0, 0, 1920, 1080), Monitor(1920, 0, 1920, 1080)});
    const HWND first = LP::GetFullScreenWindow(0);
    LP::ShowWindow(first);
    ASSERT_TRUE(LP::IsViewShown(first));

    // Both handles must be fetched before the shutdown, because the slots answer 0 afterwards and
    // the released windows could no longer be asked about.
    const HWND second = LP::GetFullScreenWindow(1);

    LP::ShutdownFullScreenDisplays();
    EXPECT_EQ(LP::MonitorCount(), 0);
    EXPECT_EQ(LP::GetFullScreenWindow(0), 0u);
    EXPECT_EQ(LP::GetFullScreenWindow(1), 0u);
    // The count falls from one to zero, so the library holds on to neither window after the
    // shutdown.
    EXPECT_EQ(FK::PlatformWindowManager::GetDependencyCount(first), 0);
    EXPECT_EQ(FK::PlatformWindowManager::GetDependencyCount(second), 0);
    EXPECT_FALSE(LP::IsViewShown(first));
    // The window was shown when the shutdown began, and it is destroyed rather than merely hidden.
    EXPECT_FALSE(LP::IsValidView(first));

    // Full-screen displays can be enabled again afterwards.
    EnableWith({Monitor(0, 0, 1024, 768)});
    EXPECT_EQ(LP::GetWindowSize(LP::GetFullScreenWindow(0)), Rect(0, 0, 1024, 768));
}

// Here the monitor table is filled but no window was ever made. Shutdown still has to empty the
// table and must cope with having no windows to release.
TEST_F(FullScreenWindows, ShutdownWithoutEnableIsHarmless) {
    mSource->SetDevices({Monitor(0, 0, 1920, 1080)});
    LP::InitializeMonitors();
    LP::ShutdownFullScreenDisplays();
    EXPECT_EQ(LP::MonitorCount(), 0);
    EXPECT_EQ(LP::GetFullScreenWindow(0), 0u);
}

}  // namespace
