#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "system/XDisplay.h"
#include "system/XErrorTrap.h"

namespace lpsys::detail {

std::vector<unsigned long> ReadProperty32(Window window, Atom property, Atom type) {
    Display* display = GetDisplay();
    std::vector<unsigned long> items;
    if (!display || window == None) return items;
    XErrorTrap trap;
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType,
                                    &actualFormat, &count, &remaining, &data);
    if (status == Success && !trap.Failed() && data && actualType == type && actualFormat == 32) {
        // Xlib hands out 32-bit items as longs.
        const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data) XFree(data);
    return items;
}

std::optional<XWindowAttributes> ReadWindowAttributes(Window window) {
    Display* display = GetDisplay();
    if (!display || window == None) return std::nullopt;
    XErrorTrap trap;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || trap.Failed()) {
        return std::nullopt;
    }
    return attributes;
}

}  // namespace lpsys::detail
