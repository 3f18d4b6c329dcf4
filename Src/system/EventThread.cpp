// Implements system/EventThread.h.
#include "system/EventThread.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "system/Windows.h"
#include "system/XDisplay.h"
#include "system/XErrorTrap.h"

namespace lpsys {
namespace {

using Clock = std::chrono::steady_clock;

// Runs one thread that reads X events and passes them to the procedure registered for each window.
// Pointer events go to their own window, while activation and display changes are seen on the root
// window and broadcast to the registrations that select them. Callers on other threads share only
// the registry, under mMutex, and Unregister waits for a running call to end. StartEventThread
// must come before registration, which fails without a running thread. This flag is set only in
// that thread and lets Unregister recognise a call from inside a procedure.
thread_local bool tOnEventThread = false;

// Display-change events closer together than this belong to one burst.
constexpr auto kDisplayChangeQuietTime = std::chrono::milliseconds(150);
// Other threads' replies can leave events in Xlib's queue without the
// socket becoming readable, so the queue is looked at this often.
constexpr int kQueuePollMilliseconds = 20;

// The procedure is shared so that Dispatch can hold its own reference and finish a call even if
// the entry is erased or replaced meanwhile.
struct Registration {
    unsigned eventMask = 0;
    std::shared_ptr<WindowProcedure> procedure;
};

class EventThread {
public:
    explicit EventThread(Display* display);
    ~EventThread();

    void Register(HWND window, unsigned eventMask, WindowProcedure procedure);
    void Unregister(HWND window);

private:
    void Run();
    void SelectRootInput();
    void Handle(XEvent& event);
    void HandleActivation();
    void DeliverDueDisplayChange();
    int PollTimeout() const;
    void Dispatch(HWND window, const WindowEvent& event);
    void Broadcast(unsigned eventMask, WindowEvent event);

    Display* mDisplay;
    Window mRoot;
    int mRandrEventBase = -1;
    Atom mActiveWindowAtom;
    // An eventfd written by the destructor to end a poll in progress. It is not read back, since
    // the thread returns once it sees mStopping.
    int mWakeFd;
    bool mStopping = false;  // guarded by mMutex
    // The activation state last announced; set before the thread starts, then used only by that
    // thread.
    bool mActive = false;
    // When the pending display change is to be announced; empty when there is none.
    std::optional<Clock::time_point> mDisplayChangeDue;

    std::mutex mMutex;
    std::condition_variable mDispatchDone;
    std::unordered_map<HWND, Registration> mRegistrations;
    // The window whose procedure is being called, 0 for none; guarded by mMutex, like
    // mRegistrations.
    HWND mDispatching = 0;
    std::thread mThread;
};

EventThread::EventThread(Display* display)
    : mDisplay(display),
      mRoot(DefaultRootWindow(display)),
      mActiveWindowAtom(XInternAtom(display, "_NET_ACTIVE_WINDOW", False)),
      mWakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    SelectRootInput();
    mActive = GetActiveWindowOfProcess() != 0;
    // Started last, because Run uses the members set above.
    mThread = std::thread([this] { Run(); });
}

EventThread::~EventThread() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
    }
    const std::uint64_t one = 1;
    if (write(mWakeFd, &one, sizeof one) < 0) {
        // The thread still notices the flag at its next queue look.
    }
    // The thread polls mWakeFd, so it must have ended before the descriptor is closed.
    mThread.join();
    close(mWakeFd);
}

void EventThread::SelectRootInput() {
    XErrorTrap trap;
    XSelectInput(mDisplay, mRoot, PropertyChangeMask | StructureNotifyMask);
    int errorBase = 0;
    if (XRRQueryExtension(mDisplay, &mRandrEventBase, &errorBase)) {
        XRRSelectInput(
            mDisplay, mRoot,
            RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    } else {
        // A negative base turns off the RandR test in Handle; a ConfigureNotify of the root window
        // still reports a display change.
        mRandrEventBase = -1;
    }
}

void EventThread::Run() {
    tOnEventThread = true;
    const int connection = ConnectionNumber(mDisplay);
    bool connectionLost = false;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStopping) return;
        }
        connectionLost = connectionLost || detail::IsConnectionLost();
        // The queue is emptied before polling because poll sees only the socket, not events Xlib
        // has already read from it.
        while (!connectionLost && XPending(mDisplay) > 0) {
            XEvent event;
            XNextEvent(mDisplay, &event);
            Handle(event);
            connectionLost = detail::IsConnectionLost();
        }
        DeliverDueDisplayChange();
        // Once the server is gone only the stop request is waited for.
        pollfd fds[2] = {{mWakeFd, POLLIN, 0}, {connection, POLLIN, 0}};
        // With a count of 1 the connection is left out and its revents stays 0; the timeout of -1
        // then waits until the destructor writes to mWakeFd.
        poll(fds, connectionLost ? 1 : 2, connectionLost ? -1 : PollTimeout());
        if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            connectionLost = true;
            detail::MarkConnectionLost();
        }
    }
}

int EventThread::PollTimeout() const {
    if (!mDisplayChangeDue) return kQueuePollMilliseconds;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*mDisplayChangeDue - Clock::now());
    // The cast drops fractions, so 0.6 ms left would give 0 and make the loop spin; adding 1
    // sleeps past the due time instead. 150 ms left gives 20, and a time overdue by 5 ms gives 0.
    return static_cast<int>(std::clamp<long long>(left.count() + 1, 0, kQueuePollMilliseconds));
}

void EventThread::Handle(XEvent& event) {
    const bool randrEvent =
        mRandrEventBase >= 0 && (event.type == mRandrEventBase + RRScreenChangeNotify ||
                                 event.type == mRandrEventBase + RRNotify);
    if (randrEvent || (event.type == ConfigureNotify && event.xconfigure.window == mRoot)) {
        // Xlib caches the screen size and refreshes it only through this call.
        XRRUpdateConfiguration(&event);
        // Each event of a burst moves the due time: events at 0, 100 and 200 ms lead to one
        // announcement at about 350 ms.
        mDisplayChangeDue = Clock::now() + kDisplayChangeQuietTime;
        return;
    }
    switch (event.type) {
        case ButtonPress:
        case ButtonRelease:
            if (event.xbutton.button != Button1) return;
            Dispatch(event.xbutton.window,
                     WindowEvent{event.type == ButtonPress ? WindowEvent::Kind::kButtonPress
                                                           : WindowEvent::Kind::kButtonRelease,
                                 event.xbutton.window, event.xbutton.x, event.xbutton.y, false});
            return;
        case MotionNotify:
            Dispatch(event.xmotion.window,
                     WindowEvent{WindowEvent::Kind::kPointerMotion, event.xmotion.window,
                                 event.xmotion.x, event.xmotion.y, false});
            return;
        case PropertyNotify:
            if (event.xproperty.window == mRoot && event.xproperty.atom == mActiveWindowAtom) {
                HandleActivation();
            }
            return;
        default:
            return;
    }
}

void EventThread::HandleActivation() {
    const bool active = GetActiveWindowOfProcess() != 0;
    // The property also changes when focus moves between two windows of this process or two
    // foreign ones; only a real change of state is passed on.
    if (active == mActive) return;
    mActive = active;
    WindowEvent event;
    event.kind = WindowEvent::Kind::kActivation;
    event.active = active;
    Broadcast(kActivationEvents, event);
}

void EventThread::DeliverDueDisplayChange() {
    if (!mDisplayChangeDue || Clock::now() < *mDisplayChangeDue) return;
    mDisplayChangeDue.reset();
    WindowEvent event;
    event.kind = WindowEvent::Kind::kDisplayChange;
    Broadcast(kDisplayChangeEvents, event);
}

unsigned MaskSelecting(WindowEvent::Kind kind) {
    switch (kind) {
        case WindowEvent::Kind::kActivation:
            return kActivationEvents;
        case WindowEvent::Kind::kDisplayChange:
            return kDisplayChangeEvents;
        default:
            return kPointerEvents;
    }
}

// Looks the procedure up under the lock but calls it without, so that the procedure can itself
// register or unregister windows.
void EventThread::Dispatch(HWND window, const WindowEvent& event) {
    std::shared_ptr<WindowProcedure> procedure;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mRegistrations.find(window);
        if (found == mRegistrations.end()) return;
        if ((found->second.eventMask & MaskSelecting(event.kind)) == 0) return;
        procedure = found->second.procedure;
        // Set under the same lock as the lookup: an Unregister on another thread either erases the
        // entry before it is found or sees this mark and waits.
        mDispatching = window;
    }
    (*procedure)(event);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mDispatching = 0;
    }
    mDispatchDone.notify_all();
}

// Collects the windows first, since a procedure may change the map during the loop. Dispatch looks
// each one up again, so a window unregistered in the meantime is skipped.
void EventThread::Broadcast(unsigned eventMask, WindowEvent event) {
    std::vector<HWND> windows;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const auto& [window, registration] : mRegistrations) {
            if (registration.eventMask & eventMask) windows.push_back(window);
        }
    }
    for (HWND window : windows) {
        event.window = window;
        Dispatch(window, event);
    }
}

// Replaces an earlier registration of the window; a call of the old procedure already under way
// runs to its end.
void EventThread::Register(HWND window, unsigned eventMask, WindowProcedure procedure) {
    std::lock_guard<std::mutex> lock(mMutex);
    mRegistrations[window] =
        Registration{eventMask, std::make_shared<WindowProcedure>(std::move(procedure))};
}

// After this returns on another thread, no call for the window is running, so what the procedure
// uses can be destroyed. The caller must not hold a lock that the procedure takes, or both wait
// forever.
void EventThread::Unregister(HWND window) {
    std::unique_lock<std::mutex> lock(mMutex);
    mRegistrations.erase(window);
    // A procedure unregistering its own window would otherwise wait for itself to return.
    if (tOnEventThread) return;
    mDispatchDone.wait(lock, [&] { return mDispatching != window; });
}

std::mutex gThreadMutex;
std::unique_ptr<EventThread> gThread;

// Only pointer events are selected on the window itself; the other kinds come from the root
// window's input.
long PointerInputMask(unsigned eventMask) {
    return (eventMask & kPointerEvents) ? ButtonPressMask | ButtonReleaseMask | PointerMotionMask
                                        : NoEventMask;
}

// The running event thread, or null. It only goes away in StopEventThread,
// at the last stop of the connection, after every user is done with it.
EventThread* RunningThread() {
    std::lock_guard<std::mutex> lock(gThreadMutex);
    return gThread.get();
}

}  // namespace

bool RegisterWindowProcedure(HWND window, unsigned eventMask, WindowProcedure procedure) {
    Display* display = detail::GetDisplay();
    EventThread* thread = RunningThread();
    if (!display || !thread || window == None || !procedure) return false;
    {
        XErrorTrap trap;
        // Replaces the mask this client had on the window. Selecting comes before registering, so
        // a failure leaves the registry as it was, and events arriving in between are dropped by
        // Dispatch.
        XSelectInput(display, window, PointerInputMask(eventMask));
        if (trap.Failed()) return false;
    }
    thread->Register(window, eventMask, std::move(procedure));
    return true;
}

void UnregisterWindowProcedure(HWND window) {
    EventThread* thread = RunningThread();
    if (!thread) return;
    // The registry entry goes first, so pointer events still queued for the window find no
    // procedure.
    thread->Unregister(window);
    // A lost connection takes no more requests (there is no display then).
    Display* display = detail::GetDisplay();
    if (!display) return;
    XErrorTrap trap;
    XSelectInput(display, window, NoEventMask);
}

bool IsEventThread() {
    return tOnEventThread;
}

namespace detail {

void StartEventThread(Display* display) {
    std::lock_guard<std::mutex> lock(gThreadMutex);
    gThread = std::make_unique<EventThread>(display);
}

void StopEventThread() {
    std::unique_ptr<EventThread> thread;
    {
        std::lock_guard<std::mutex> lock(gThreadMutex);
        // From here on RunningThread gives null, so new registrations fail while the thread is
        // being joined.
        thread = std::move(gThread);
    }
    // Joined here, outside the lock, so that a running procedure can still
    // reach the registry.
    thread.reset();
}

}  // namespace detail
}  // namespace lpsys
