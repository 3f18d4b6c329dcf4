// The full-screen window table: one window per monitor, indexed like the
// monitor table and guarded by the monitor lock.
//
// The windows are windows of the library's X connection. Their events, and
// so the mouse broadcasts and the refreshes that display changes cause, run
// on the connection's event thread rather than on the thread that called
// EnableFullScreenDisplays.
#pragma once

#include "qrvcore/Types.h"

namespace LP {

// The window of the monitor, or 0 when the index has none.
HWND GetFullScreenWindow(int monitorIndex);

// Replaces the monitor table with a fresh enumeration and fits the windows
// to it: monitors without a window get one, windows of vanished monitors
// are hidden and keep their slots for a later refresh. With shutdown the
// table is emptied and every window is hidden, loses its dependency and is
// released.
void RefreshFullScreenWindows(bool shutdown);

// Ends full-screen displays: destroys the display-change notification
// window, then refreshes with shutdown, and lets go of the X connection that
// EnableFullScreenDisplays held.
void ShutdownFullScreenDisplays();

}  // namespace LP
