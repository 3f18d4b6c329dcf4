// X windows: identity, mapping, placement, frames and window-manager states.
#include "system/Windows.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "support/HostDisplay.h"
#include "system/XConnection.h"

namespace {

// Drives the window functions against a live X server and checks the effect from two sides:
// through the library's own queries and through the separate host display, which reads and writes
// raw properties. Some windows are the library's own and others are made by the host display, so
// both kinds are covered. Rectangles are left, top, right, bottom in root coordinates. Tests that
// write properties on the root window delete them again, since every client of the server shares
// them. The parameterized tests at the end repeat queries and changes on ids that name no window.
constexpr HWND kBogusWindow = 0x7fffff01;

class WindowsTest : public ::testing::Test {
protected:
    // Override-redirect keeps a window manager from moving or reparenting the window, so tests can
    // compare exact coordinates. Position 40,30 and size 200 x 100 give the rectangle
    // 40,30,240,130 used below.
    static lpsys::WindowOptions Options() {
        lpsys::WindowOptions options;
        options.className = "LP::WindowsTest";
        options.title = "Monitor";
        options.x = 40;
        options.y = 30;
        options.width = 200;
        options.height = 100;
        options.overrideRedirect = true;
        options.takesFocus = false;
        return options;
    }

    // Demands exactly one occurrence, so a state that was added twice counts as a failure just
    // like a missing one.
    bool HasState(HWND window, const char* state) {
        const auto states = mHost.GetLongs(window, "_NET_WM_STATE", XA_ATOM);
        return std::count(states.begin(), states.end(), static_cast<long>(mHost.GetAtom(state))) ==
               1;
    }

    lpsys::XConnectionUse mConnection;
    lptest::HostDisplay mHost;
};

TEST_F(WindowsTest, ANewWindowCarriesItsIdentityAndStaysUnmapped) {
    lpsys::OwnedWindow window(Options());
    ASSERT_TRUE(window);
    EXPECT_TRUE(lpsys::IsWindow(window.Get()));
    EXPECT_FALSE(lpsys::IsWindowViewable(window.Get()));
    EXPECT_EQ(mHost.GetClass(window.Get()), "LP::WindowsTest/LP::WindowsTest");
    EXPECT_EQ(mHost.GetName(window.Get()), "Monitor");
    EXPECT_TRUE(lpsys::IsWindowOfThisProcess(window.Get()));

    // Turning focus off has to show as an explicit hint: the flag says that the input field is
    // valid, and the field itself is false. XGetWMHints allocates the result, hence the XFree.
    XWMHints* hints = XGetWMHints(mHost.Get(), window.Get());
    ASSERT_NE(hints, nullptr);
    EXPECT_TRUE(hints->flags & InputHint);
    EXPECT_FALSE(hints->input);
    XFree(hints);

    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(mHost.Get(), window.Get(), &attributes));
    EXPECT_TRUE(attributes.override_redirect);
}

TEST_F(WindowsTest, MapMoveAndUnmapRoundTrip) {
    lpsys::OwnedWindow window(Options());
    ASSERT_TRUE(window);
    EXPECT_EQ(lpsys::GetWindowClientRect(window.Get()), (lpsys::Rect{40, 30, 240, 130}));

    lpsys::MapAndKeepAbove(window.Get());
    EXPECT_TRUE(lpsys::IsWindowViewable(window.Get()));
    EXPECT_TRUE(HasState(window.Get(), "_NET_WM_STATE_ABOVE"));

    lpsys::MoveResizeWindow(window.Get(), lpsys::Rect{100, 50, 420, 290});
    EXPECT_EQ(lpsys::GetWindowClientRect(window.Get()), (lpsys::Rect{100, 50, 420, 290}));
    // Nothing has set frame extents on this window, so the frame equals the client area.
    EXPECT_EQ(lpsys::GetWindowFrameRect(window.Get()), (lpsys::Rect{100, 50, 420, 290}));
    const auto size = lpsys::GetWindowClientSize(window.Get());
    ASSERT_TRUE(size.has_value());
    // The size follows from the rectangle: 420 - 100 = 320 and 290 - 50 = 240.
    EXPECT_EQ(size->width, 320u);
    EXPECT_EQ(size->height, 240u);

    lpsys::StopKeepingAbove(window.Get());
    EXPECT_FALSE(HasState(window.Get(), "_NET_WM_STATE_ABOVE"));
    // Dropping the above state must not unmap the window; that is a separate step.
    EXPECT_TRUE(lpsys::IsWindowViewable(window.Get()));

    lpsys::UnmapWindow(window.Get());
    EXPECT_FALSE(lpsys::IsWindowViewable(window.Get()));
}

TEST_F(WindowsTest, AnEmptyRectangleStillLeavesAOnePixelWindow) {
    lpsys::OwnedWindow window(Options());
    // Width is 10 - 10 = 0 and height 5 - 10 = -5. X rejects a window size of zero, so both are
    // raised to 1, which gives 10,10,11,11.
    lpsys::MoveResizeWindow(window.Get(), lpsys::Rect{10, 10, 10, 5});
    EXPECT_EQ(lpsys::GetWindowClientRect(window.Get()), (lpsys::Rect{10, 10, 11, 11}));
}

TEST_F(WindowsTest, AChildWindowIsPlacedInItsParentAndMeasuredOnTheRoot) {
    lpsys::OwnedWindow parent(Options());
    lpsys::WindowOptions childOptions;
    childOptions.className = "LP::WindowsTestChild";
    childOptions.parent = parent.Get();
    childOptions.x = 5;
    childOptions.y = 7;
    childOptions.width = 20;
    childOptions.height = 10;
    lpsys::OwnedWindow child(childOptions);
    ASSERT_TRUE(child);
    EXPECT_EQ(mHost.Children(parent.Get()), std::vector<Window>{child.Get()});
    // The child's offset is added to the parent's position: 40 + 5 = 45 and 30 + 7 = 37, and its
    // size of 20 x 10 then ends at 65,47.
    EXPECT_EQ(lpsys::GetWindowClientRect(child.Get()), (lpsys::Rect{45, 37, 65, 47}));

    // Unmapping a child does not withdraw anything at the root.
    lpsys::MapAndKeepAbove(parent.Get());
    lpsys::MapAndKeepAbove(child.Get());
    EXPECT_TRUE(lpsys::IsWindowViewable(child.Get()));
    lpsys::UnmapWindow(child.Get());
    EXPECT_FALSE(lpsys::IsWindowViewable(child.Get()));
    EXPECT_TRUE(lpsys::IsWindowViewable(parent.Get()));
}

// The server refuses the creation with an error. The object must then test false, and the error
// must not end the process.
TEST_F(WindowsTest, AWindowUnderABadParentIsNotMade) {
    lpsys::WindowOptions options = Options();
    options.parent = kBogusWindow;
    EXPECT_FALSE(lpsys::OwnedWindow(options));
}

TEST_F(WindowsTest, TheFrameIncludesTheWindowManagersExtents) {
    const Window window = mHost.CreateWindow(300, 200, 400, 300);
    // The property lists left, right, top, bottom, which is not the order of a rectangle. For the
    // client area 300,200,700,500 that gives 300 - 4, 200 - 24, 700 + 6 and 500 + 8, so
    // 296,176,706,508.
    mHost.SetLongs(window, "_NET_FRAME_EXTENTS", XA_CARDINAL, {4, 6, 24, 8});
    EXPECT_EQ(lpsys::GetWindowFrameRect(window), (lpsys::Rect{296, 176, 706, 508}));
    EXPECT_EQ(lpsys::GetWindowClientRect(window), (lpsys::Rect{300, 200, 700, 500}));
    mHost.Destroy(window);
}

TEST_F(WindowsTest, ZoomedNeedsBothMaximisedStates) {
    const Window window = mHost.CreateWindow(0, 0, 50, 50);
    const long vertical = static_cast<long>(mHost.GetAtom("_NET_WM_STATE_MAXIMIZED_VERT"));
    const long horizontal = static_cast<long>(mHost.GetAtom("_NET_WM_STATE_MAXIMIZED_HORZ"));
    EXPECT_FALSE(lpsys::IsWindowZoomed(window));
    // A window maximised in one direction only does not count as zoomed.
    mHost.SetLongs(window, "_NET_WM_STATE", XA_ATOM, {vertical});
    EXPECT_FALSE(lpsys::IsWindowZoomed(window));
    // Horizontal comes first here, so the check cannot depend on vertical being the first entry.
    mHost.SetLongs(window, "_NET_WM_STATE", XA_ATOM, {horizontal, vertical});
    EXPECT_TRUE(lpsys::IsWindowZoomed(window));
    mHost.Destroy(window);
}

TEST_F(WindowsTest, KeepingAHostWindowAboveKeepsItsOtherStates) {
    const Window window = mHost.CreateWindow(0, 0, 50, 50, false);
    const long sticky = static_cast<long>(mHost.GetAtom("_NET_WM_STATE_STICKY"));
    // A state set by someone else. Adding or removing the above state must edit the list, not
    // replace it, or this entry would be lost.
    mHost.SetLongs(window, "_NET_WM_STATE", XA_ATOM, {sticky});
    lpsys::MapAndKeepAbove(window);
    EXPECT_TRUE(HasState(window, "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(HasState(window, "_NET_WM_STATE_STICKY"));
    // The second call must not add the atom again; HasState would count two and fail.
    lpsys::MapAndKeepAbove(window);
    EXPECT_TRUE(HasState(window, "_NET_WM_STATE_ABOVE"));
    lpsys::StopKeepingAbove(window);
    EXPECT_FALSE(HasState(window, "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(HasState(window, "_NET_WM_STATE_STICKY"));
    mHost.Destroy(window);
}

TEST_F(WindowsTest, DpiComesFromTheResourceDatabase) {
    const Window window = mHost.CreateWindow(0, 0, 10, 10);
    // Starts from a known state, since the desktop may already have set resources on this server.
    // Without an entry the answer is 96.
    mHost.DeleteProperty(mHost.Root(), "RESOURCE_MANAGER");
    EXPECT_EQ(lpsys::GetWindowDpi(window), 96.0f);
    // Another resource comes first, so the value has to be found by its name and not by its
    // position.
    mHost.SetText(mHost.Root(), XA_RESOURCE_MANAGER, "Xcursor.size:\t24\nXft.dpi:\t144\n");
    EXPECT_EQ(lpsys::GetWindowDpi(window), 144.0f);
    // A value that is not a number falls back to 96 just like a missing one.
    mHost.SetText(mHost.Root(), XA_RESOURCE_MANAGER, "Xft.dpi:\tnothing\n");
    EXPECT_EQ(lpsys::GetWindowDpi(window), 96.0f);
    mHost.DeleteProperty(mHost.Root(), "RESOURCE_MANAGER");
    mHost.Destroy(window);
}

// The property on the root names whichever window is active, of any client. The answer is that
// window if it belongs to this process and 0 if it is foreign or the property is absent.
TEST_F(WindowsTest, TheActiveWindowCountsOnlyWhenItIsThisProcesses) {
    lpsys::OwnedWindow own(Options());
    const Window foreign = mHost.CreateWindow(0, 0, 10, 10);
    mHost.SetLongs(mHost.Root(), "_NET_ACTIVE_WINDOW", XA_WINDOW, {static_cast<long>(own.Get())});
    EXPECT_EQ(lpsys::GetActiveWindowOfProcess(), own.Get());
    mHost.SetLongs(mHost.Root(), "_NET_ACTIVE_WINDOW", XA_WINDOW, {static_cast<long>(foreign)});
    EXPECT_EQ(lpsys::GetActiveWindowOfProcess(), 0u);
    // One more than this process's id is sure to differ from it, so the window now names another
    // process as its owner.
    mHost.SetLongs(foreign, "_NET_WM_PID", XA_CARDINAL, {static_cast<long>(getpid()) + 1});
    EXPECT_FALSE(lpsys::IsWindowOfThisProcess(foreign));
    mHost.DeleteProperty(mHost.Root(), "_NET_ACTIVE_WINDOW");
    EXPECT_EQ(lpsys::GetActiveWindowOfProcess(), 0u);
    mHost.Destroy(foreign);
}

// Ids the host may pass that no longer (or never) name a window: every
// query answers its failure value and every change is a no-op, without an
// X error ending the process.
class WindowsOnMissingIds : public WindowsTest, public ::testing::WithParamInterface<int> {
protected:
    // Makes the id for the current parameter: 0, an id that was never given out, a window
    // destroyed by the host, or one of the library's own after its destruction.
    HWND MissingWindow() {
        switch (GetParam()) {
            case 0:
                return 0;
            case 1:
                return kBogusWindow;
            case 2: {
                const Window window = mHost.CreateWindow(0, 0, 10, 10);
                mHost.Destroy(window);
                return window;
            }
            default: {
                lpsys::OwnedWindow own(Options());
                // The id is read before the destructor of own runs, so the caller receives the id
                // of a window that is destroyed on return.
                return own.Get();
            }
        }
    }
};

// The optional results must be empty and not hold some default. That includes the DPI, which for
// an existing window falls back to 96.
TEST_P(WindowsOnMissingIds, QueriesAnswerTheirFailureValues) {
    const HWND window = MissingWindow();
    EXPECT_FALSE(lpsys::IsWindow(window));
    EXPECT_FALSE(lpsys::IsWindowViewable(window));
    EXPECT_FALSE(lpsys::IsWindowZoomed(window));
    EXPECT_FALSE(lpsys::IsWindowOfThisProcess(window));
    EXPECT_FALSE(lpsys::GetWindowVisualId(window).has_value());
    EXPECT_FALSE(lpsys::GetWindowFrameRect(window).has_value());
    EXPECT_FALSE(lpsys::GetWindowClientRect(window).has_value());
    EXPECT_FALSE(lpsys::GetWindowClientSize(window).has_value());
    EXPECT_FALSE(lpsys::GetWindowDpi(window).has_value());
}

TEST_P(WindowsOnMissingIds, ChangesAreHarmless) {
    const HWND window = MissingWindow();
    lpsys::MapAndKeepAbove(window);
    lpsys::StopKeepingAbove(window);
    lpsys::MoveResizeWindow(window, lpsys::Rect{0, 0, 10, 10});
    lpsys::UnmapWindow(window);
    // Requests are buffered and their errors come back later. The sync brings them in here, so a
    // failing change shows up in this test and not in a later one.
    lpsys::SyncX();
    // The connection still works.
    lpsys::OwnedWindow after(Options());
    EXPECT_TRUE(lpsys::IsWindow(after.Get()));
}

// The values are the cases of MissingWindow, in the order the suite name gives them; a new case
// needs its number added here.
INSTANTIATE_TEST_SUITE_P(NullBogusDestroyedHostAndDestroyedOwn, WindowsOnMissingIds,
                         ::testing::Values(0, 1, 2, 3));

}  // namespace
