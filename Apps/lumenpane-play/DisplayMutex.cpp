// DisplayMutex: Xlib's internal mutex of a display.
#include "DisplayMutex.h"

// Xlib's internal header comes last: it defines min and max as macros.
#include <X11/Xlibint.h>

namespace play {

void RetakeDisplayMutex(Display* display) {
    LockDisplay(display);
}

}  // namespace play
