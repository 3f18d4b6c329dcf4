// Xlib's internal mutex of a display, for a lost connection's exit handler.
#pragma once

#include <X11/Xlib.h>

namespace play {

// Takes Xlib's internal mutex of the display for the calling thread, as
// every Xlib call does on entry, and leaves it held. Only for the exit
// handler of a lost connection: Xlib releases the mutex before calling it
// and once more after it returns.
void RetakeDisplayMutex(Display* display);

}  // namespace play
