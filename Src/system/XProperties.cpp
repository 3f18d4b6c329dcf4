// Implements the property and attribute reads of system/XDisplay.h.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <string>

#include "system/XDisplay.h"
#include "system/XErrorTrap.h"

namespace lpsys::detail {

namespace {

// Reads up to maxLength 32-bit units of a property and hands its items to
// use when the property has the given type and format (Xlib hands out
// 32-bit items as longs). Errors are trapped.
void ReadProperty(Window window, Atom property, Atom type, int format, long maxLength,
                  const std::function<void(const unsigned char* items, unsigned long count)>& use) {
    Display* display = GetDisplay();
    if (!display || window == None) return;
    XErrorTrap trap;
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, maxLength, False, type,
                                          &actualType, &actualFormat, &count, &remaining, &data);
    if (status == Success && !trap.Failed() && data && actualType == type &&
        actualFormat == format) {
        use(data, count);
    }
    if (data) XFree(data);
}

}  // namespace

std::vector<unsigned long> ReadProperty32(Window window, Atom property, Atom type) {
    constexpr long kMaxItems = 1024;
    std::vector<unsigned long> items;
    ReadProperty(window, property, type, 32, kMaxItems,
                 [&items](const unsigned char* data, unsigned long count) {
                     const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
                     items.assign(values, values + count);
                 });
    return items;
}

std::string ReadPropertyText(Window window, Atom property, Atom type) {
    constexpr long kMaxUnits = 1 << 20;
    std::string text;
    ReadProperty(window, property, type, 8, kMaxUnits,
                 [&text](const unsigned char* data, unsigned long count) {
                     text.assign(reinterpret_cast<const char*>(data), count);
                 });
    return text;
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
