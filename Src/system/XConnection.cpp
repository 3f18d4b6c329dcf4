// Implements system/XConnection.h.
#include "system/XConnection.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "system/EventThread.h"
#include "system/SignalGuard.h"
#include "system/XDisplay.h"

namespace lpsys {
namespace {

std::mutex gConnectionMutex;
int gStartCount = 0;
std::atomic<Display*> gDisplay{nullptr};
// The display while the last stop closes it: errors still in flight are
// the library's too.
std::atomic<Display*> gClosingDisplay{nullptr};
std::atomic<std::uint64_t> gGeneration{0};
std::atomic<bool> gConnectionLost{false};
std::uint64_t gLastGeneration = 0;
XErrorHandler gPreviousErrorHandler = nullptr;
XIOErrorHandler gPreviousIOErrorHandler = nullptr;

// Errors of the library connection become failed calls; other connections
// of the process (the host's) keep the handler they had.
bool IsLibraryDisplay(Display* display) {
    return display == gDisplay.load() || display == gClosingDisplay.load();
}

int HandleXError(Display* display, XErrorEvent* error) {
    if (IsLibraryDisplay(display)) {
        detail::RecordXError(*error);
        return 0;
    }
    return gPreviousErrorHandler ? gPreviousErrorHandler(display, error) : 0;
}

// A lost server connection must not end the host process; the connection
// stays unusable until the last stop closes it.
int HandleIOError(Display* display) {
    if (IsLibraryDisplay(display)) {
        detail::MarkConnectionLost();
        return 0;
    }
    return gPreviousIOErrorHandler ? gPreviousIOErrorHandler(display) : 0;
}

// Xlib calls this on the thread whose call met the loss, after the I/O
// error handler, expecting an exit: it has given that thread the display's
// user lock (as XLockDisplay does) and released the display's mutex. The
// process goes on instead, and the failed call releases the mutex once more
// on its way out. So the user lock is given back, or every other thread's
// next call on the display (libGLX's own at process exit included) would
// wait for it for ever, and the mutex is taken again, or the failed call's
// release would free it under another thread that holds it.
void HandleLostConnection(Display* display, void*) {
    XUnlockDisplay(display);
    detail::RetakeDisplayMutex(display);
}

void OpenConnection() {
    XInitThreads();
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    detail::DropOutputOnceLost(display);
    XSetIOErrorExitHandler(display, HandleLostConnection, nullptr);
    gPreviousErrorHandler = XSetErrorHandler(HandleXError);
    gPreviousIOErrorHandler = XSetIOErrorHandler(HandleIOError);
    gConnectionLost.store(false);
    gDisplay.store(display);
    gGeneration.store(++gLastGeneration);
    detail::StartEventThread(display);
}

void CloseConnection() {
    Display* display = gDisplay.load();
    if (!display) return;
    detail::StopEventThread();
    gGeneration.store(0);
    gClosingDisplay.store(display);
    gDisplay.store(nullptr);
    if (gConnectionLost.load()) {
        // Closing a dead connection through Xlib can wait for ever on its
        // lock; only the socket is released, the small Display stays.
        close(ConnectionNumber(display));
    } else {
        XCloseDisplay(display);
    }
    gClosingDisplay.store(nullptr);
    // Another handler installed since ours stays in place.
    XErrorHandler current = XSetErrorHandler(gPreviousErrorHandler);
    if (current != HandleXError) XSetErrorHandler(current);
    XIOErrorHandler currentIO = XSetIOErrorHandler(gPreviousIOErrorHandler);
    if (currentIO != HandleIOError) XSetIOErrorHandler(currentIO);
    gPreviousErrorHandler = nullptr;
    gPreviousIOErrorHandler = nullptr;
}

}  // namespace

// A window procedure runs only while the connection is open (the last stop
// waits for it), so its starts and stops leave the count alone; the last
// stop could not wait for the event thread from the event thread itself.
bool StartXConnection() {
    if (IsEventThread()) return IsXConnectionOpen();
    const FaultSafeLock<std::mutex> lock(gConnectionMutex);
    if (gStartCount++ == 0) OpenConnection();
    return gDisplay.load() != nullptr;
}

void StopXConnection() {
    if (IsEventThread()) return;
    const FaultSafeLock<std::mutex> lock(gConnectionMutex);
    if (gStartCount == 0) return;
    if (--gStartCount == 0) CloseConnection();
}

bool IsXConnectionOpen() {
    return gDisplay.load() != nullptr;
}

std::uint64_t XConnectionGeneration() {
    return gGeneration.load();
}

void SyncX() {
    if (Display* display = detail::GetDisplay()) XSync(display, False);
}

namespace detail {

Display* GetDisplay() {
    return gConnectionLost.load() ? nullptr : gDisplay.load();
}

bool IsConnectionLost() {
    return gConnectionLost.load();
}

void MarkConnectionLost() {
    gConnectionLost.store(true);
}

Atom GetAtom(const char* name) {
    Display* display = GetDisplay();
    return display ? XInternAtom(display, name, False) : None;
}

}  // namespace detail
}  // namespace lpsys
