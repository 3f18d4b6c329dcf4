// Implements the display-mutex part of system/XDisplay.h.
#include "system/XDisplay.h"

// Xlib's internal header comes last: it defines min and max as macros.
#include <X11/Xlibint.h>

namespace lpsys::detail {

void RetakeDisplayMutex(Display* display) {
    LockDisplay(display);
}

}  // namespace lpsys::detail
