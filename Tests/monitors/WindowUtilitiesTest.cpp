// The window utilities on live, destroyed and foreign window ids, and the
// nearest monitor of a window.
#include <gtest/gtest.h>

#include "HST/Application.h"
#include "api/Lumenpane.h"
#include "monitors/ScopedDpi.h"
#include "monitors/ScriptedDisplaySource.h"
#include "support/HostDisplay.h"
#include "system/Windows.h"
#include "system/XConnection.h"

namespace {

using lptest::Monitor;
using Rect = ZL::ParamRect<CRect>;

// Uses two connections to the server: the library's own, for windows it creates, and a separate
// host connection for windows that belong to another client.
class WindowUtilities : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mConnection.IsOpen()); }

    // A top-level window of the library connection at x, y.
    lpsys::OwnedWindow MakeWindow(std::int32_t x, std::int32_t y, std::uint32_t width,
                                  std::uint32_t height) {
        lpsys::WindowOptions options;
        options.className = "LP::WindowUtilitiesTest";
        options.x = x;
        options.y = y;
        options.width = width;
        options.height = height;
        // Keeps a window manager from placing or framing the window, so the requested position and
        // size hold exactly.
        options.overrideRedirect = true;
        return lpsys::OwnedWindow(options);
    }

    lpsys::XConnectionUse mConnection;
    lptest::HostDisplay mHost;
};

TEST_F(WindowUtilities, ShowHideMoveAndMeasureALiveWindow) {
    lpsys::OwnedWindow window = MakeWindow(100, 50, 640, 480);
    ASSERT_TRUE(window);
    EXPECT_TRUE(LP::IsValidView(window.Get()));
    EXPECT_FALSE(LP::IsViewShown(window.Get()));
    // Rectangles hold edges, not sizes: 100 + 640 = 740 and 50 + 480 = 530. The window has no
    // frame, so window and view size agree.
    EXPECT_EQ(LP::GetWindowSize(window.Get()), Rect(100, 50, 740, 530));
    EXPECT_EQ(LP::GetViewSize(window.Get()), Rect(100, 50, 740, 530));

    LP::ShowWindow(window.Get());
    EXPECT_TRUE(LP::IsViewShown(window.Get()));
    // The way back from edges to a size: 320 wide and 240 high at (10, 20).
    LP::SetWindowSize(window.Get(), Rect(10, 20, 330, 260));
    EXPECT_EQ(LP::GetWindowSize(window.Get()), Rect(10, 20, 330, 260));
    LP::HideWindow(window.Get());
    EXPECT_FALSE(LP::IsViewShown(window.Get()));
}

TEST_F(WindowUtilities, AHostWindowIsMeasuredWithItsFrameUnlessMaximised) {
    const Window host = mHost.CreateWindow(200, 100, 400, 300);
    // The property lists left, right, top and bottom. The client area (200, 100, 600, 400) grows
    // to 200 - 4, 100 - 20, 600 + 6 and 400 + 2.
    mHost.SetLongs(host, "_NET_FRAME_EXTENTS", XA_CARDINAL, {4, 6, 20, 2});
    EXPECT_EQ(LP::GetWindowSize(host), Rect(196, 80, 606, 402));
    EXPECT_TRUE(LP::IsViewShown(host));

    // The frame extents stay set, so the smaller result comes from the two state atoms alone.
    mHost.SetLongs(host, "_NET_WM_STATE", XA_ATOM,
                   {static_cast<long>(mHost.GetAtom("_NET_WM_STATE_MAXIMIZED_VERT")),
                    static_cast<long>(mHost.GetAtom("_NET_WM_STATE_MAXIMIZED_HORZ"))});
    EXPECT_EQ(LP::GetWindowSize(host), Rect(200, 100, 600, 400));
    EXPECT_EQ(LP::GetViewSize(host), Rect(200, 100, 600, 400));

    // Maximised one way only is not maximised.
    mHost.SetLongs(host, "_NET_WM_STATE", XA_ATOM,
                   {static_cast<long>(mHost.GetAtom("_NET_WM_STATE_MAXIMIZED_VERT"))});
    EXPECT_EQ(LP::GetWindowSize(host), Rect(196, 80, 606, 402));
    mHost.Destroy(host);
}

TEST_F(WindowUtilities, TheScaleFactorIsTheScreenDpiOver96) {
    lpsys::OwnedWindow window = MakeWindow(0, 0, 10, 10);
    {
        // Each object ends with its block, so the old resources are back before the next value is
        // set. The second result also shows that the factor follows a change made during the run.
        lptest::ScopedDpi dpi(mHost, 144);
        EXPECT_FLOAT_EQ(LP::GetViewScaleFactor(window.Get()), 1.5f);
    }
    {
        lptest::ScopedDpi dpi(mHost, 96);
        EXPECT_FLOAT_EQ(LP::GetViewScaleFactor(window.Get()), 1.0f);
    }
}

TEST_F(WindowUtilities, HostsOfApplicationType4AreNeverScaled) {
    lpsys::OwnedWindow window = MakeWindow(0, 0, 10, 10);
    lptest::ScopedDpi dpi(mHost, 144);
    // The type is saved and put back at the end because it is global to the process. The checks
    // between are EXPECTs, which do not leave the test early and skip that.
    const int previous = HST::GetApplicationType();
    HST::SetApplicationType(4);
    EXPECT_FLOAT_EQ(LP::GetViewScaleFactor(window.Get()), 1.0f);
    HST::SetApplicationType(3);
    EXPECT_FLOAT_EQ(LP::GetViewScaleFactor(window.Get()), 1.5f);
    HST::SetApplicationType(previous);
}

TEST_F(WindowUtilities, DestroyedNullAndForeignIdsGiveTheDefaults) {
    // With 144 dpi a live window would give 1.5, so the 1.0 expected below can be told from a real
    // reading.
    lptest::ScopedDpi dpi(mHost, 144);
    HWND destroyed = 0;
    {
        // The window is destroyed at the end of this block, and its id stays behind in the outer
        // variable.
        lpsys::OwnedWindow window = MakeWindow(0, 0, 10, 10);
        destroyed = window.Get();
    }
    lptest::InstalledDisplaySource source;
    // This monitor covers the place where the destroyed window was, so an index of -1 is due to
    // the id and not to an empty table.
    source->SetDevices({Monitor(0, 0, 1920, 1080)});
    LP::InitializeMonitors();

    // 0x1fffffff is the highest id that fits the 29 bits of an X resource id, and ~0ul lies beyond
    // that range.
    for (HWND window : {destroyed, HWND{0}, HWND{0x1fffffff}, HWND{~0ul}}) {
        SCOPED_TRACE(window);
        EXPECT_FALSE(LP::IsValidView(window));
        EXPECT_FALSE(LP::IsViewShown(window));
        EXPECT_EQ(LP::GetWindowSize(window), Rect());
        EXPECT_EQ(LP::GetViewSize(window), Rect());
        EXPECT_FLOAT_EQ(LP::GetViewScaleFactor(window), 1.0f);
        EXPECT_EQ(LP::FindNearestMonitorIndex(window), -1);
        // The calls that change a window must do nothing for such ids. Xlib's default handler for
        // a protocol error ends the process.
        LP::SetWindowSize(window, Rect(0, 0, 100, 100));
        LP::ShowWindow(window);
        LP::HideWindow(window);
        EXPECT_FALSE(LP::IsViewShown(window));
    }
    // The connection survived all of it.
    lpsys::SyncX();
    // Errors reach an X client after the request was sent, so the check comes after the sync.
    EXPECT_TRUE(lpsys::IsXConnectionOpen());
    // A new window shows that the connection still carries requests, not merely that it counts as
    // open.
    lpsys::OwnedWindow after = MakeWindow(5, 5, 20, 20);
    EXPECT_TRUE(LP::IsValidView(after.Get()));
}

TEST_F(WindowUtilities, TheNearestMonitorIsTheOneTheWindowOverlapsMost) {
    lptest::InstalledDisplaySource source;
    // Two monitors side by side in the top 1080 rows, and one of double width below them.
    source->SetDevices(
        {Monitor(0, 0, 960, 1080), Monitor(960, 0, 960, 1080), Monitor(0, 1080, 1920, 1080)});
    LP::InitializeMonitors();
    // The overlap decides: 900 to 1500 has 60 columns on monitor 0 and 540 on 1, and 1000 to 1200
    // has 80 rows on 0 and 120 on 2. An equal split of 480 columns goes to the lower index. Right
    // edges are exclusive, so a window starting at 1920 overlaps nothing.
    const struct {
        Rect window;
        int nearest;
    } cases[] = {
        {Rect(480, 100, 1440, 500), 0},      // half on 0, half on 1
        {Rect(900, 100, 1500, 500), 1},      // mostly on 1
        {Rect(100, 1000, 300, 1200), 2},     // mostly on 2
        {Rect(-500, -500, -100, -100), -1},  // outside every monitor
        {Rect(1920, 0, 2200, 300), -1},      // touching an edge only
        {Rect(10, 10, 20, 20), 0},
    };
    for (const auto& c : cases) {
        lpsys::OwnedWindow window =
            MakeWindow(c.window.left, c.window.top, static_cast<std::uint32_t>(c.window.Width()),
                       static_cast<std::uint32_t>(c.window.Height()));
        // Confirms the placement first, so that a wrong index is not caused by a window that ended
        // up elsewhere.
        ASSERT_EQ(LP::GetWindowSize(window.Get()), c.window);
        EXPECT_EQ(LP::FindNearestMonitorIndex(window.Get()), c.nearest)
            << c.window.left << "," << c.window.top << "," << c.window.right << ","
            << c.window.bottom;
    }

    source->SetDevices({});
    LP::InitializeMonitors();
    // At this place the window would be on monitor 0 of the earlier table; with no monitors the
    // answer is -1.
    lpsys::OwnedWindow window = MakeWindow(10, 10, 100, 100);
    EXPECT_EQ(LP::FindNearestMonitorIndex(window.Get()), -1);
}

}  // namespace
