// Implements the window changes of system/Windows.h: mapping, keeping above, moving.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "system/Windows.h"
#include "system/XDisplay.h"
#include "system/XErrorTrap.h"

namespace lpsys {
namespace {

constexpr long kNetWmStateRemove = 0;
constexpr long kNetWmStateAdd = 1;
constexpr long kSourceApplication = 1;

// Changes _NET_WM_STATE_ABOVE: the property itself while the window is
// withdrawn (the window manager reads it when the window is mapped), and the
// request to the window manager, which it honours while the window is mapped.
void ChangeKeepAbove(Display* display, Window window, bool keepAbove) {
    const Atom stateAtom = detail::GetAtom("_NET_WM_STATE");
    const Atom aboveAtom = detail::GetAtom("_NET_WM_STATE_ABOVE");
    auto attributes = detail::ReadWindowAttributes(window);
    if (!attributes) return;

    auto states = detail::ReadProperty32(window, stateAtom, XA_ATOM);
    states.erase(std::remove(states.begin(), states.end(), aboveAtom), states.end());
    if (keepAbove) states.push_back(aboveAtom);

    XErrorTrap trap;
    XChangeProperty(display, window, stateAtom, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()),
                    static_cast<int>(states.size()));

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = stateAtom;
    event.xclient.format = 32;
    event.xclient.data.l[0] = keepAbove ? kNetWmStateAdd : kNetWmStateRemove;
    event.xclient.data.l[1] = static_cast<long>(aboveAtom);
    event.xclient.data.l[3] = kSourceApplication;
    XSendEvent(display, attributes->root, False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

bool IsTopLevel(Display* display, Window window) {
    XErrorTrap trap;
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    const bool known = XQueryTree(display, window, &root, &parent, &children, &count) != 0;
    if (children) XFree(children);
    return known && !trap.Failed() && parent == root;
}

}  // namespace

void MapAndKeepAbove(HWND window) {
    Display* display = detail::GetDisplay();
    if (!display || window == None) return;
    ChangeKeepAbove(display, window, true);
    XErrorTrap trap;
    XMapRaised(display, window);
}

void StopKeepingAbove(HWND window) {
    Display* display = detail::GetDisplay();
    if (!display || window == None) return;
    ChangeKeepAbove(display, window, false);
}

void UnmapWindow(HWND window) {
    Display* display = detail::GetDisplay();
    if (!display || window == None) return;
    const bool topLevel = IsTopLevel(display, window);
    XErrorTrap trap;
    // A top-level window is withdrawn, so that the window manager lets go of it.
    if (topLevel) {
        XWithdrawWindow(display, window, DefaultScreen(display));
    } else {
        XUnmapWindow(display, window);
    }
}

void MoveResizeWindow(HWND window, const Rect& rect) {
    Display* display = detail::GetDisplay();
    if (!display || window == None) return;
    XErrorTrap trap;
    XMoveResizeWindow(display, window, rect.left, rect.top,
                      static_cast<unsigned>(std::max(rect.Width(), 1)),
                      static_cast<unsigned>(std::max(rect.Height(), 1)));
}

}  // namespace lpsys
