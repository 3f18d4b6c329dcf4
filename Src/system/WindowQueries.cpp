// Implements the window queries of system/Windows.h: existence, geometry, DPI and ownership.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "system/Windows.h"
#include "system/XDisplay.h"
#include "system/XErrorTrap.h"

namespace lpsys {
namespace {

// Answered both when the root window has no resource text and when that text yields no usable
// Xft.dpi.
constexpr float kDefaultDpi = 96.0f;

bool HasAtom(const std::vector<unsigned long>& atoms, Atom atom) {
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

struct RootPlacement {
    XWindowAttributes attributes;
    int rootX = 0;
    int rootY = 0;
};

// The window's attributes and the root position of its inside origin.
std::optional<RootPlacement> ReadRootPlacement(Window window) {
    Display* display = detail::GetDisplay();
    auto attributes = detail::ReadWindowAttributes(window);
    if (!display || !attributes) return std::nullopt;
    RootPlacement placement{*attributes};
    // The window can vanish between the attribute read above and the request below. The trap turns
    // the resulting X error into nullopt.
    XErrorTrap trap;
    Window child = None;
    // The point 0,0 is the window's inside corner, within its border, so callers that want the
    // outer edge must subtract border_width themselves.
    if (!XTranslateCoordinates(display, window, attributes->root, 0, 0, &placement.rootX,
                               &placement.rootY, &child) ||
        trap.Failed()) {
        return std::nullopt;
    }
    return placement;
}

// Parses the resource text into a temporary database and looks up one entry. "Xft.dpi: 144" gives
// 144; a missing entry, text that is no number (strtof gives 0), zero or a negative value gives
// the default.
float ParseDpi(const char* resources) {
    static std::once_flag initialized;
    // Xrm must be initialized before its first use, and callers may arrive on several threads at
    // once.
    std::call_once(initialized, XrmInitialize);
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (!database) return kDefaultDpi;
    float dpi = kDefaultDpi;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        const float parsed = std::strtof(value.addr, nullptr);
        if (parsed > 0.0f) dpi = parsed;
    }
    // value.addr points into the database's own memory, so the number has to be parsed before this
    // call.
    XrmDestroyDatabase(database);
    return dpi;
}

}  // namespace

HWND GetRootWindow() {
    Display* display = detail::GetDisplay();
    return display ? DefaultRootWindow(display) : 0;
}

bool IsWindow(HWND window) {
    return detail::ReadWindowAttributes(window).has_value();
}

bool IsWindowViewable(HWND window) {
    auto attributes = detail::ReadWindowAttributes(window);
    // A mapped window with an unmapped ancestor is IsUnviewable and answers false.
    return attributes && attributes->map_state == IsViewable;
}

bool IsWindowZoomed(HWND window) {
    // A missing property reads as an empty list, so the answer is then false, as it is for a
    // window maximized in one direction only.
    const auto states = detail::ReadProperty32(window, detail::GetAtom("_NET_WM_STATE"), XA_ATOM);
    return HasAtom(states, detail::GetAtom("_NET_WM_STATE_MAXIMIZED_VERT")) &&
           HasAtom(states, detail::GetAtom("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

std::optional<unsigned long> GetWindowVisualId(HWND window) {
    auto attributes = detail::ReadWindowAttributes(window);
    if (!attributes) return std::nullopt;
    return XVisualIDFromVisual(attributes->visual);
}

std::optional<Rect> GetWindowFrameRect(HWND window) {
    auto placement = ReadRootPlacement(window);
    if (!placement) return std::nullopt;
    const auto extents =
        detail::ReadProperty32(window, detail::GetAtom("_NET_FRAME_EXTENTS"), XA_CARDINAL);
    long left = 0, right = 0, top = 0, bottom = 0;
    // The property's order is left, right, top, bottom. With any other item count the extents stay
    // 0 and the frame is just the window with its border.
    if (extents.size() == 4) {
        left = static_cast<long>(extents[0]);
        right = static_cast<long>(extents[1]);
        top = static_cast<long>(extents[2]);
        bottom = static_cast<long>(extents[3]);
    }
    const XWindowAttributes& a = placement->attributes;
    Rect rect;
    // With the inside origin at 105,130, size 800x600, no border and extents 5, 5, 30, 5, the
    // frame runs from 100,100 to 910,735. The right and bottom edges are exclusive, so its width
    // is 810.
    rect.left = static_cast<std::int32_t>(placement->rootX - a.border_width - left);
    rect.top = static_cast<std::int32_t>(placement->rootY - a.border_width - top);
    rect.right = static_cast<std::int32_t>(placement->rootX + a.width + a.border_width + right);
    rect.bottom = static_cast<std::int32_t>(placement->rootY + a.height + a.border_width + bottom);
    return rect;
}

std::optional<Rect> GetWindowClientRect(HWND window) {
    auto placement = ReadRootPlacement(window);
    if (!placement) return std::nullopt;
    Rect rect;
    rect.left = placement->rootX;
    rect.top = placement->rootY;
    // Exclusive edge: an origin of 105 and a width of 800 give 905.
    rect.right = placement->rootX + placement->attributes.width;
    rect.bottom = placement->rootY + placement->attributes.height;
    return rect;
}

std::optional<Size> GetWindowClientSize(HWND window) {
    auto attributes = detail::ReadWindowAttributes(window);
    if (!attributes) return std::nullopt;
    return Size{static_cast<std::uint32_t>(attributes->width),
                static_cast<std::uint32_t>(attributes->height)};
}

std::optional<float> GetWindowDpi(HWND window) {
    // Needed twice over: it tells an unknown window (nullopt) from one without a DPI setting
    // (default), and it names the root window of the window's own screen.
    auto attributes = detail::ReadWindowAttributes(window);
    if (!attributes) return std::nullopt;
    // Xlib's copy of RESOURCE_MANAGER is the one of connection time.
    const std::string resources =
        detail::ReadPropertyText(attributes->root, XA_RESOURCE_MANAGER, XA_STRING);
    return resources.empty() ? kDefaultDpi : ParseDpi(resources.c_str());
}

bool IsWindowOfThisProcess(HWND window) {
    const auto pid = detail::ReadProperty32(window, detail::GetAtom("_NET_WM_PID"), XA_CARDINAL);
    // A window that does not carry the property counts as foreign.
    return pid.size() == 1 && pid[0] == static_cast<unsigned long>(getpid());
}

HWND GetActiveWindowOfProcess() {
    const auto active =
        detail::ReadProperty32(GetRootWindow(), detail::GetAtom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
    // The property can hold None while no window is active. With the connection closed the root is
    // 0, the list comes back empty and the answer is 0 too.
    if (active.size() != 1 || active[0] == None) return 0;
    return IsWindowOfThisProcess(active[0]) ? active[0] : 0;
}

}  // namespace lpsys
