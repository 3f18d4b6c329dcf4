// Implements monitors/NotificationWindow.h.
#include "monitors/NotificationWindow.h"

#include "monitors/Monitors.h"
#include "system/EventThread.h"

namespace LP {
namespace {

void DisplayChangeWindowProc(const lpsys::WindowEvent& event) {
    // Any other kind of event is ignored.
    if (event.kind == lpsys::WindowEvent::Kind::kDisplayChange) OnDisplayChange();
}

lpsys::WindowOptions NotificationWindowOptions(HWND desktop) {
    lpsys::WindowOptions options;
    options.className = "InvisibleDisplayChangeNotificationWindow";
    options.parent = desktop;
    options.takesFocus = false;
    return options;
}

}  // namespace

NotificationWindow::NotificationWindow(lpsys::OwnedWindow window) : mWindow(std::move(window)) {}

NotificationWindow::~NotificationWindow() {
    // The destructor body runs before mWindow is destroyed, so the procedure is unregistered while
    // the window still exists.
    lpsys::UnregisterWindowProcedure(mWindow.Get());
}

std::unique_ptr<NotificationWindow> CreateNotificationWindow() {
    const HWND desktop = lpsys::GetRootWindow();
    // The notification window is a child of the desktop window, so without one there is nothing to
    // attach it to.
    if (desktop == 0) return nullptr;
    lpsys::OwnedWindow window(NotificationWindowOptions(desktop));
    if (!window) return nullptr;
    // From here the object owns the window, and its destructor undoes the registration that
    // follows.
    auto notificationWindow = std::make_unique<NotificationWindow>(std::move(window));
    // The id is read from the new object because the local window has been moved from.
    lpsys::RegisterWindowProcedure(notificationWindow->Get(), lpsys::kDisplayChangeEvents,
                                   DisplayChangeWindowProc);
    return notificationWindow;
}

}  // namespace LP
