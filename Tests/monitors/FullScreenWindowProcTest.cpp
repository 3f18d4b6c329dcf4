// Mouse activity and activation in full-screen windows: what the window
// procedure broadcasts, and one round trip through the X server.
#include <gtest/gtest.h>

#include <algorithm>

#include "api/Lumenpane.h"
#include "monitors/FullScreenWindowProc.h"
#include "monitors/FullScreenWindows.h"
#include "monitors/ScopedDpi.h"
#include "monitors/ScriptedDisplaySource.h"
#include "monitors/StationRecorder.h"
#include "support/HostDisplay.h"
#include "system/Windows.h"
#include "system/XConnection.h"

namespace {

using Kind = lpsys::WindowEvent::Kind;

// A plain copy of the message's fields, so that a test can examine them after the broadcast is
// over.
struct MouseSeen {
    std::uint32_t kind;
    HWND window;
    std::int32_t x;
    std::int32_t y;
};

// The recorder passes station messages through this function; a message of any other type gives
// nullopt instead of a record.
std::optional<MouseSeen> SeeMouse(const ZL::Message& message) {
    const auto* mouse = ZL::MessageCast<LP::FullScreenMouseMessage>(message);
    if (!mouse) return std::nullopt;
    return MouseSeen{mouse->kind, mouse->window, mouse->x, mouse->y};
}

// Builds the event that the tests hand straight to the window procedure. The position matters to
// mouse events and the active flag to activation, so both have defaults.
lpsys::WindowEvent Event(Kind kind, HWND window, std::int32_t x = 0, std::int32_t y = 0,
                         bool active = false) {
    lpsys::WindowEvent event;
    event.kind = kind;
    event.window = window;
    event.x = x;
    event.y = y;
    event.active = active;
    return event;
}

class FullScreenMouse : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mConnection.IsOpen());
        // The monitor must be in the source before the displays are enabled, since that step
        // creates the window for slot 0. A failed assertion in SetUp keeps the test body from
        // running with a zero window.
        mSource->SetDevices({lptest::Monitor(0, 0, 1920, 1080)});
        LP::EnableFullScreenDisplays();
        mWindow = LP::GetFullScreenWindow(0);
        ASSERT_NE(mWindow, 0u);
        ASSERT_TRUE(mMice.IsListening());
    }
    void TearDown() override { LP::ShutdownFullScreenDisplays(); }

    // Reads the property through the test's own connection, so it reports what the server holds
    // rather than what the library believes. A missing atom in the list means the window is not
    // kept above.
    bool KeptAbove() {
        const auto states = mHost.GetLongs(mWindow, "_NET_WM_STATE", XA_ATOM);
        return std::find(states.begin(), states.end(),
                         static_cast<long>(mHost.GetAtom("_NET_WM_STATE_ABOVE"))) != states.end();
    }

    void SendButton(int type, int x, int y) {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.window = mWindow;
        event.xbutton.button = Button1;
        event.xbutton.x = x;
        event.xbutton.y = y;
        // With a non-zero mask the server delivers the event to clients that selected that mask on
        // the window, so this works only while the library listens for presses and releases there.
        // XSync returns after the server has processed the request, but not necessarily after the
        // library has handled the event.
        XSendEvent(mHost.Get(), mWindow, False,
                   type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        XSync(mHost.Get(), False);
    }

    // Members are destroyed in reverse order, so the connection use, declared first, outlasts the
    // recorder and the display source.
    lpsys::XConnectionUse mConnection;
    lptest::HostDisplay mHost;
    lptest::InstalledDisplaySource mSource;
    lptest::StationRecorder<MouseSeen> mMice{LP::GetFullScreenWindowStationID(), SeeMouse};
    HWND mWindow = 0;
};

// The scale factor is the dpi divided by 96, so 144 dpi gives 1.5 and 151 becomes 100.67, seen as
// 100. At 120 dpi the factor is 1.25 and 999 becomes 799.2, seen as 799. Truncation goes towards
// zero: -151 gives -100, where rounding down would give -101.
TEST_F(FullScreenMouse, PositionsAreDividedByTheScaleFactorAndTruncated) {
    const struct {
        int dpi;
        Kind event;
        std::int32_t x, y;
        std::uint32_t kind;
        std::int32_t seenX, seenY;
    } cases[] = {
        {144, Kind::kPointerMotion, 300, 151, LP::FullScreenMouseMessage::kMouseMoved, 200, 100},
        {144, Kind::kButtonPress, 300, 151, LP::FullScreenMouseMessage::kLeftButtonPressed, 200,
         100},
        {144, Kind::kButtonRelease, 301, 2, LP::FullScreenMouseMessage::kLeftButtonReleased, 200,
         1},
        {144, Kind::kPointerMotion, -301, -151, LP::FullScreenMouseMessage::kMouseMoved, -200,
         -100},
        {96, Kind::kPointerMotion, 300, 151, LP::FullScreenMouseMessage::kMouseMoved, 300, 151},
        {120, Kind::kButtonPress, 999, 5, LP::FullScreenMouseMessage::kLeftButtonPressed, 799, 4},
    };
    for (const auto& c : cases) {
        lptest::ScopedDpi dpi(mHost, c.dpi);
        // Records pile up over the loop, so each case checks that exactly one was added. The
        // procedure runs on this thread and its broadcast is recorded before it returns, so no
        // waiting is needed.
        const std::size_t before = mMice.Records().size();
        LP::FullScreenWindowProc(Event(c.event, mWindow, c.x, c.y));
        const auto seen = mMice.Records();
        ASSERT_EQ(seen.size(), before + 1) << c.dpi << " dpi, " << c.x << "," << c.y;
        EXPECT_EQ(seen.back().kind, c.kind);
        EXPECT_EQ(seen.back().window, mWindow);
        EXPECT_EQ(seen.back().x, c.seenX) << c.dpi << " dpi, " << c.x;
        EXPECT_EQ(seen.back().y, c.seenY) << c.dpi << " dpi, " << c.y;
    }
}

TEST_F(FullScreenMouse, OtherEventsAreNotBroadcast) {
    LP::FullScreenWindowProc(Event(Kind::kActivation, mWindow, 0, 0, true));
    LP::FullScreenWindowProc(Event(Kind::kDisplayChange, mWindow));
    EXPECT_TRUE(mMice.Records().empty());
}

TEST_F(FullScreenMouse, AButtonSentThroughTheServerIsBroadcastFromTheEventThread) {
    // At 96 dpi the scale factor is 1, so the positions arrive as they were sent.
    lptest::ScopedDpi dpi(mHost, 96);
    LP::ShowWindow(mWindow);
    SendButton(ButtonPress, 30, 45);
    SendButton(ButtonRelease, 31, 46);
    // The events come in on another thread, so the test has to wait for both before reading. The
    // exact count afterwards catches a button that was broadcast twice.
    ASSERT_TRUE(mMice.WaitFor(2));
    const auto seen = mMice.Records();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, LP::FullScreenMouseMessage::kLeftButtonPressed);
    EXPECT_EQ(seen[0].window, mWindow);
    EXPECT_EQ(seen[0].x, 30);
    EXPECT_EQ(seen[0].y, 45);
    EXPECT_EQ(seen[1].kind, LP::FullScreenMouseMessage::kLeftButtonReleased);
    EXPECT_EQ(seen[1].x, 31);
}

// Deactivation takes away only the above state; the window stays mapped, and the next activation
// restores the state without showing the window again.
TEST_F(FullScreenMouse, AShownWindowIsKeptAboveOnlyWhileTheProcessIsActive) {
    LP::ShowWindow(mWindow);
    ASSERT_TRUE(KeptAbove());

    LP::FullScreenWindowProc(Event(Kind::kActivation, mWindow, 0, 0, false));
    EXPECT_FALSE(KeptAbove());
    EXPECT_TRUE(LP::IsViewShown(mWindow));

    LP::FullScreenWindowProc(Event(Kind::kActivation, mWindow, 0, 0, true));
    EXPECT_TRUE(KeptAbove());
    EXPECT_TRUE(LP::IsViewShown(mWindow));
}

TEST_F(FullScreenMouse, TheServersActiveWindowDecidesWhetherItIsKeptAbove) {
    const Window foreign = mHost.CreateWindow(0, 0, 10, 10);
    // Writes the root window's property that a window manager uses to announce the active window,
    // so the library learns of the change from the server and not from a direct call.
    const auto activate = [&](Window window) {
        mHost.SetLongs(mHost.Root(), "_NET_ACTIVE_WINDOW", XA_WINDOW, {static_cast<long>(window)});
    };
    LP::ShowWindow(mWindow);
    // Showing the window already puts it above, so that state is cleared first; otherwise the
    // first wait would succeed without any reaction to the property.
    lpsys::StopKeepingAbove(mWindow);
    activate(mWindow);
    EXPECT_TRUE(lptest::WaitUntil([&] { return KeptAbove(); }));
    activate(foreign);
    EXPECT_TRUE(lptest::WaitUntil([&] { return !KeptAbove(); }));
    EXPECT_TRUE(LP::IsViewShown(mWindow));
    // The property belongs to the root window and would outlive this test, leaving a stale active
    // window for those that follow.
    mHost.DeleteProperty(mHost.Root(), "_NET_ACTIVE_WINDOW");
    mHost.Destroy(foreign);
}

// Activation restores the above state only for windows that are shown, so a hidden one gains
// neither visibility nor the state.
TEST_F(FullScreenMouse, ActivationLeavesAHiddenWindowHidden) {
    LP::FullScreenWindowProc(Event(Kind::kActivation, mWindow, 0, 0, true));
    EXPECT_FALSE(LP::IsViewShown(mWindow));
    EXPECT_FALSE(KeptAbove());
}

}  // namespace
