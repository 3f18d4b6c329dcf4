// The X event thread: delivery to window procedures, activation, display changes and unregistering.
#include "system/EventThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "support/HostDisplay.h"
#include "system/Windows.h"
#include "system/XConnection.h"

namespace {

using Kind = lpsys::WindowEvent::Kind;
using namespace std::chrono_literals;

// Collects the events a procedure receives.
class EventLog {
public:
    // The returned lambda keeps a pointer to this log, so the log must outlive the registration.
    // The fixture sees to that by unregistering in TearDown, before its members are destroyed.
    lpsys::WindowProcedure Procedure() {
        return [this](const lpsys::WindowEvent& event) {
            std::lock_guard<std::mutex> lock(mMutex);
            mEvents.push_back(event);
            // The flag can only fall: one call on another thread leaves it false for the rest of
            // the log's life.
            mOnEventThread = mOnEventThread && lpsys::IsEventThread();
        };
    }
    // Hands out a copy made under the lock, so a test can walk the events while the event thread
    // goes on appending.
    std::vector<lpsys::WindowEvent> Events() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mEvents;
    }
    // Takes the lock only through Events(). The mutex is not recursive, so holding it here as well
    // would deadlock.
    std::size_t Count(Kind kind) {
        std::size_t count = 0;
        for (const auto& event : Events()) count += event.kind == kind;
        return count;
    }
    // Also true for an empty log, so it proves something only once events are known to have
    // arrived.
    bool AllOnEventThread() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mOnEventThread;
    }

private:
    // Guards both fields below, which the event thread writes and the test thread reads.
    std::mutex mMutex;
    std::vector<lpsys::WindowEvent> mEvents;
    bool mOnEventThread = true;
};

class EventThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        lpsys::WindowOptions options;
        options.className = "LP::EventThreadTest";
        options.x = 10;
        options.y = 10;
        options.width = 300;
        options.height = 200;
        options.overrideRedirect = true;
        options.mapped = true;
        mWindow = lpsys::OwnedWindow(options);
        ASSERT_TRUE(mWindow);
    }
    // Unregistering comes first because the procedure writes to mLog. The root window outlives the
    // test, so its property is deleted rather than left naming a destroyed window to the next
    // test.
    void TearDown() override {
        lpsys::UnregisterWindowProcedure(mWindow.Get());
        mHost.DeleteProperty(mHost.Root(), "_NET_ACTIVE_WINDOW");
    }

    // Sends a synthetic event through the server. With propagation off and a mask given, it goes
    // only to clients that selected that mask on the window, so it also depends on what
    // registration selected.
    void SendButton(int type, unsigned button, int x, int y) {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.window = mWindow.Get();
        event.xbutton.button = button;
        event.xbutton.x = x;
        event.xbutton.y = y;
        XSendEvent(mHost.Get(), mWindow.Get(), False,
                   type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        // Flushes the request and waits until the server has processed it, so consecutive sends
        // keep their order.
        XSync(mHost.Get(), False);
    }

    void SendMotion(int x, int y) {
        XEvent event{};
        event.xmotion.type = MotionNotify;
        event.xmotion.window = mWindow.Get();
        event.xmotion.x = x;
        event.xmotion.y = y;
        XSendEvent(mHost.Get(), mWindow.Get(), False, PointerMotionMask, &event);
        XSync(mHost.Get(), False);
    }

    // Plays the window manager's part by writing the root property that names the active window.
    void SetActiveWindow(Window window) {
        mHost.SetLongs(mHost.Root(), "_NET_ACTIVE_WINDOW", XA_WINDOW, {static_cast<long>(window)});
    }

    // Members are destroyed in reverse order: the log, the window, the host display, and last this
    // use, so the library's connection is still held while the window goes.
    lpsys::XConnectionUse mConnection;
    lptest::HostDisplay mHost;
    lpsys::OwnedWindow mWindow;
    EventLog mLog;
};

TEST_F(EventThreadTest, ButtonOneAndMotionReachTheProcedureWithWindowCoordinates) {
    ASSERT_TRUE(
        lpsys::RegisterWindowProcedure(mWindow.Get(), lpsys::kPointerEvents, mLog.Procedure()));
    // Only button one should pass. If this press got through, it would be the first event, at 1,1,
    // and the total would be four instead of three.
    SendButton(ButtonPress, Button3, 1, 1);
    SendButton(ButtonPress, Button1, 12, 34);
    SendMotion(56, 78);
    SendButton(ButtonRelease, Button1, 90, 12);
    ASSERT_TRUE(lptest::WaitUntil([&] { return mLog.Events().size() >= 3; }));
    // The wait above ends at the third event; the pause gives an unwanted fourth time to show up
    // before the exact count.
    std::this_thread::sleep_for(50ms);
    const auto events = mLog.Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, Kind::kButtonPress);
    EXPECT_EQ(events[0].x, 12);
    EXPECT_EQ(events[0].y, 34);
    EXPECT_EQ(events[1].kind, Kind::kPointerMotion);
    EXPECT_EQ(events[1].x, 56);
    EXPECT_EQ(events[1].y, 78);
    EXPECT_EQ(events[2].kind, Kind::kButtonRelease);
    EXPECT_EQ(events[2].x, 90);
    for (const auto& event : events) EXPECT_EQ(event.window, mWindow.Get());
    EXPECT_TRUE(mLog.AllOnEventThread());
    // The test's own thread must answer no, or the check above would hold for any thread.
    EXPECT_FALSE(lpsys::IsEventThread());
}

TEST_F(EventThreadTest, ActivationFollowsTheActiveWindowsProcess) {
    lpsys::WindowOptions options;
    options.className = "LP::EventThreadTestOther";
    lpsys::OwnedWindow otherOwn(options);
    // Made through mHost and not through lpsys::OwnedWindow; the test expects it to count as a
    // window of another process.
    const Window foreign = mHost.CreateWindow(0, 0, 10, 10);
    // Sets an inactive starting state before registering, so that the move to mWindow below is a
    // real change. The pause lets the event thread take it in first.
    SetActiveWindow(foreign);
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(
        lpsys::RegisterWindowProcedure(mWindow.Get(), lpsys::kActivationEvents, mLog.Procedure()));

    SetActiveWindow(mWindow.Get());
    ASSERT_TRUE(lptest::WaitUntil([&] { return mLog.Count(Kind::kActivation) == 1; }));
    EXPECT_TRUE(mLog.Events().back().active);
    EXPECT_EQ(mLog.Events().back().window, mWindow.Get());

    // Another window of this process: still active, nothing to tell.
    SetActiveWindow(otherOwn.Get());
    // The expected count goes 1 for mWindow, still 1 for otherOwn, then 2 here. A report for
    // otherOwn would make it 3.
    SetActiveWindow(foreign);
    ASSERT_TRUE(lptest::WaitUntil([&] { return mLog.Count(Kind::kActivation) == 2; }));
    EXPECT_FALSE(mLog.Events().back().active);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(mLog.Count(Kind::kActivation), 2u);
    mHost.Destroy(foreign);
}

TEST_F(EventThreadTest, OneMonitorBurstGivesOneDisplayChange) {
    ASSERT_TRUE(lpsys::RegisterWindowProcedure(mWindow.Get(), lpsys::kDisplayChangeEvents,
                                               mLog.Procedure()));
    // Defines a 640x480 pixel monitor, 170 by 130 mm, at the origin and tied to no output, so the
    // monitor list changes without touching a real mode.
    ASSERT_EQ(std::system("xrandr --setmonitor LPEventTest 640/170x480/130+0+0 none"), 0);
    ASSERT_TRUE(lptest::WaitUntil([&] { return mLog.Count(Kind::kDisplayChange) >= 1; }));
    // Long enough for a burst wrongly split in two to deliver its second part, which the exact
    // count would catch.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(mLog.Count(Kind::kDisplayChange), 1u);

    // Both the second change under test and the clean-up. The log is never cleared, so the
    // expected total is 2.
    ASSERT_EQ(std::system("xrandr --delmonitor LPEventTest"), 0);
    ASSERT_TRUE(lptest::WaitUntil([&] { return mLog.Count(Kind::kDisplayChange) >= 2; }));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(mLog.Count(Kind::kDisplayChange), 2u);
}

// A mode switch brings RandR screen, CRTC and output notifications and the
// root window's ConfigureNotify together.
TEST_F(EventThreadTest, AModeSwitchGivesOneDisplayChange) {
    // The timings give 60 Hz: 148.5 MHz / (2200 * 1125). The visible size equals the 1920x1080
    // mode restored at the end.
    ASSERT_EQ(
        std::system("xrandr --newmode LPEventMode 148.50 1920 2008 2052 2200 1080 1084 1089 1125"
                    " && xrandr --addmode screen LPEventMode"),
        0);
    // Lets notifications caused by adding the mode pass before registering, so they are not
    // counted as the switch.
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(lpsys::RegisterWindowProcedure(mWindow.Get(), lpsys::kDisplayChangeEvents,
                                               mLog.Procedure()));
    // The results are stored and asserted only after the clean-up, because a failing ASSERT
    // returns at once and would leave the extra mode on the server.
    const int switched = std::system("xrandr --output screen --mode LPEventMode");
    const bool told = lptest::WaitUntil([&] { return mLog.Count(Kind::kDisplayChange) >= 1; });
    // A second change would come within the burst's quiet time.
    std::this_thread::sleep_for(500ms);
    // Counted before the mode is restored, since restoring is a mode switch too and could add a
    // change.
    const std::size_t changes = mLog.Count(Kind::kDisplayChange);
    // The order matters: the output must leave the mode before it can be taken off the output, and
    // only then can the mode itself be removed.
    std::system(
        "xrandr --output screen --mode 1920x1080 && xrandr --delmode screen LPEventMode"
        " && xrandr --rmmode LPEventMode");
    ASSERT_EQ(switched, 0);
    EXPECT_TRUE(told);
    EXPECT_EQ(changes, 1u);
}

TEST_F(EventThreadTest, EventsOutsideTheMaskAreNotDelivered) {
    ASSERT_TRUE(lpsys::RegisterWindowProcedure(mWindow.Get(), lpsys::kDisplayChangeEvents,
                                               mLog.Procedure()));
    SendButton(ButtonPress, Button1, 1, 1);
    SetActiveWindow(mWindow.Get());
    // Absence can only be shown by giving both events time to arrive.
    std::this_thread::sleep_for(150ms);
    EXPECT_TRUE(mLog.Events().empty());
}

TEST_F(EventThreadTest, UnregisteringWaitsForTheRunningProcedure) {
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    ASSERT_TRUE(lpsys::RegisterWindowProcedure(mWindow.Get(), lpsys::kPointerEvents,
                                               [&](const lpsys::WindowEvent&) {
                                                   entered = true;
                                                   std::this_thread::sleep_for(200ms);
                                                   // Set last, after the sleep, so it is still false if
                                                   // unregistering returns while the procedure is
                                                   // running.
                                                   finished = true;
                                               }));
    SendButton(ButtonPress, Button1, 1, 1);
    ASSERT_TRUE(lptest::WaitUntil([&] { return entered.load(); }));
    // The wait matters for callers: the procedure holds references to locals of this test, which
    // may go only once no call can be running.
    lpsys::UnregisterWindowProcedure(mWindow.Get());
    EXPECT_TRUE(finished);

    // Nothing reaches it afterwards.
    entered = false;
    SendButton(ButtonPress, Button1, 1, 1);
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(entered);
}

TEST_F(EventThreadTest, AProcedureMayUnregisterItself) {
    std::atomic<int> calls{0};
    const HWND window = mWindow.Get();
    ASSERT_TRUE(lpsys::RegisterWindowProcedure(window, lpsys::kPointerEvents,
                                               [&, window](const lpsys::WindowEvent&) {
                                                   ++calls;
                                                   // Runs on the event thread inside the very call that
                                                   // unregistering would otherwise wait for, so here it
                                                   // must return without waiting.
                                                   lpsys::UnregisterWindowProcedure(window);
                                               }));
    SendButton(ButtonPress, Button1, 1, 1);
    // May already be queued when the first call unregisters; it must be dropped then, keeping the
    // count at 1.
    SendButton(ButtonPress, Button1, 2, 2);
    ASSERT_TRUE(lptest::WaitUntil([&] { return calls.load() >= 1; }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(EventThreadTest, AnUnknownWindowCannotBeRegistered) {
    EXPECT_FALSE(
        lpsys::RegisterWindowProcedure(0x7fffff01, lpsys::kPointerEvents, mLog.Procedure()));
    // An empty procedure is refused even though the window is valid.
    EXPECT_FALSE(lpsys::RegisterWindowProcedure(mWindow.Get(), lpsys::kPointerEvents, nullptr));
}

}  // namespace

namespace {

// The library stops while a procedure, which holds a start of its own, is
// still running: the stop waits for it, and nothing deadlocks.
TEST(EventThreadShutdown, TheLastStopWaitsForARunningProcedureThatUsesTheConnection) {
    // Started by hand and without the fixture, whose own connection use would keep the stop below
    // from being the last.
    ASSERT_TRUE(lpsys::StartXConnection());
    lptest::HostDisplay host;
    lpsys::WindowOptions options;
    options.className = "LP::EventThreadShutdown";
    options.mapped = true;
    options.overrideRedirect = true;
    lpsys::OwnedWindow window(options);
    const HWND id = window.Get();
    std::atomic<bool> entered{false};
    std::atomic<bool> usedConnection{false};
    std::atomic<bool> finished{false};
    ASSERT_TRUE(lpsys::RegisterWindowProcedure(
        id, lpsys::kPointerEvents, [&, id](const lpsys::WindowEvent&) {
            entered = true;
            std::this_thread::sleep_for(200ms);
            // Taken about 200 ms in, when the main thread is normally already inside the stop. The
            // connection must still be open and the window still exist.
            lpsys::XConnectionUse use;
            usedConnection = use.IsOpen() && lpsys::IsWindow(id);
            finished = true;
        }));
    XEvent event{};
    event.xbutton.type = ButtonPress;
    event.xbutton.window = id;
    event.xbutton.button = Button1;
    XSendEvent(host.Get(), id, False, ButtonPressMask, &event);
    XSync(host.Get(), False);
    ASSERT_TRUE(lptest::WaitUntil([&] { return entered.load(); }));

    lpsys::StopXConnection();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(usedConnection);
    // Holds only if the procedure's own use was given back as well.
    EXPECT_FALSE(lpsys::IsXConnectionOpen());
}

}  // namespace
