// Implements the parts of system/XDisplay.h that reach into Xlib's display
// internals (its lock functions and output buffer).
#include "system/XDisplay.h"

#include <atomic>
#include <cstddef>

// Xlib's internal header comes last: it defines min and max as macros.
#include <X11/Xlibint.h>

namespace lpsys::detail {
namespace {

using LockFunction = void (*)(Display*);

// Xlib's own, the same for every display of the process.
std::atomic<LockFunction> gXlibLockDisplay{nullptr};
// The size of the display's output buffer while Xlib owns the socket.
std::atomic<std::ptrdiff_t> gOutputBufferSize{0};

// Once the connection is lost Xlib sends nothing but keeps each request in
// the display's output buffer, and once it has handed the socket to XCB it
// cannot take it back; a request that no longer fits is written through a
// null pointer. So every call on the lost display starts with the whole
// buffer empty: what it held could never be sent.
void LockDisplayDroppingDeadOutput(Display* display) {
    gXlibLockDisplay.load()(display);
    if (display->flags & XlibDisplayIOError) {
        display->bufptr = display->buffer;
        display->bufmax = display->buffer + gOutputBufferSize.load();
    }
}

}  // namespace

void DropOutputOnceLost(Display* display) {
    // Flushing makes Xlib own the socket, so the buffer has its full size.
    XFlush(display);
    gOutputBufferSize.store(display->bufmax - display->buffer);
    LockFunction xlibLock = display->lock_fns->lock_display;
    if (xlibLock == LockDisplayDroppingDeadOutput) return;
    gXlibLockDisplay.store(xlibLock);
    display->lock_fns->lock_display = LockDisplayDroppingDeadOutput;
}

void RetakeDisplayMutex(Display* display) {
    LockDisplay(display);
}

}  // namespace lpsys::detail
