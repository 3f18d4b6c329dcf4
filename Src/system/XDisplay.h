// Private to Src/system: the Xlib side of the library connection.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace lpsys::detail {

// The open display, or null; null too once the server has gone away, so
// that no call takes the display's lock on a dead connection again.
Display* GetDisplay();

// The server went away; the display stays allocated until the last stop
// but answers nothing.
bool IsConnectionLost();
// Records that the server went away (seen by the event thread or by Xlib).
void MarkConnectionLost();

// Makes every Xlib call on the display, once its connection is lost, drop
// the output Xlib still holds for it, so that requests made after the loss
// never fill the output buffer. Call right after opening the display,
// before any other thread uses it.
void DropOutputOnceLost(Display* display);

// Takes Xlib's internal mutex of the display for the calling thread, as
// every Xlib call does on entry, and leaves it held. Only for the exit
// handler of a lost connection: Xlib releases the mutex before calling it
// and once more after it returns.
void RetakeDisplayMutex(Display* display);

Atom GetAtom(const char* name);

// Called by the connection's error handler for an error of the library
// connection: hands it to the calling thread's innermost trap, if any.
void RecordXError(const XErrorEvent& error);

// The 32-bit items of a property of the given type, empty when the window
// or the property is missing. Errors are trapped.
std::vector<unsigned long> ReadProperty32(Window window, Atom property, Atom type);
// The text of an 8-bit property of the given type, empty when the window or
// the property is missing. Errors are trapped.
std::string ReadPropertyText(Window window, Atom property, Atom type);

// Attributes of a window; nullopt for an unknown window. Errors are trapped.
std::optional<XWindowAttributes> ReadWindowAttributes(Window window);

// The event thread, started after the connection opens and stopped before
// it closes.
void StartEventThread(Display* display);
void StopEventThread();

}  // namespace lpsys::detail
