// Implements OwnedWindow of system/Windows.h: windows the library creates and destroys.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "system/Windows.h"
#include "system/XConnection.h"
#include "system/XDisplay.h"
#include "system/XErrorTrap.h"

namespace lpsys {
namespace {

// Creates and destroys the library's own X windows, each with a colormap when its visual differs
// from the parent's. The constructor picks the visual, creates the window, registers a fault
// release, sets the identity properties and maps the window last; an X error in those requests
// undoes it all through Destroy. Ids are kept with their connection generation, so nothing is sent
// for ids of a closed connection.
struct VisualChoice {
    Visual* visual = CopyFromParent;
    int depth = CopyFromParent;
    bool ownColormap = false;
};

// The visual of visualId when it differs from the parent's; such a window
// needs a colormap of its own (and a border pixel) to be accepted.
std::optional<VisualChoice> ChooseVisual(Display* display, Window parent, unsigned long visualId) {
    VisualChoice choice;
    // An id of 0 means no preference: the defaults copy visual and depth from the parent and need
    // no colormap.
    if (visualId == 0) return choice;
    auto parentAttributes = detail::ReadWindowAttributes(parent);
    if (!parentAttributes) return std::nullopt;
    if (XVisualIDFromVisual(parentAttributes->visual) == visualId) return choice;
    XVisualInfo pattern{};
    pattern.visualid = visualId;
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &pattern, &count);
    if (!info) return std::nullopt;
    choice.visual = info->visual;
    choice.depth = info->depth;
    choice.ownColormap = true;
    // Only the info array is freed; the Visual it pointed to belongs to the display and stays
    // valid.
    XFree(info);
    return choice;
}

void SetIdentity(Display* display, Window window, const WindowOptions& options) {
    // XClassHint takes non-const pointers, hence the local copy. It serves as both instance and
    // class name.
    std::string className = options.className;
    XClassHint classHint{};
    classHint.res_name = className.data();
    classHint.res_class = className.data();
    XSetClassHint(display, window, &classHint);
    XStoreName(display, window, options.title.c_str());

    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = options.takesFocus ? True : False;
    XSetWMHints(display, window, &hints);

    // Xlib reads format 32 data as an array of longs, even where a long has 64 bits, so the pid
    // must be widened first. Activation events are decided by this property.
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display, window, detail::GetAtom("_NET_WM_PID"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
}

void DestroyWindowResources(Window window, Colormap colormap, std::uint64_t generation) {
    Display* display = detail::GetDisplay();
    // Ids of a closed connection died with it.
    if (!display || generation != XConnectionGeneration()) return;
    XErrorTrap trap;
    // The window goes first, so that it is no longer using the colormap when that is freed. Either
    // id may be 0 and is then skipped.
    if (window) XDestroyWindow(display, window);
    if (colormap) XFreeColormap(display, colormap);
}

}  // namespace

OwnedWindow::OwnedWindow(const WindowOptions& options) {
    Display* display = detail::GetDisplay();
    if (!display) return;
    const Window parent = options.parent ? options.parent : DefaultRootWindow(display);
    auto visual = ChooseVisual(display, parent, options.visualId);
    if (!visual) return;

    XErrorTrap trap;
    XSetWindowAttributes attributes{};
    // The border pixel is set even though the border width is 0: the default copies the parent's
    // border pixmap, which the server rejects when the depths differ.
    unsigned long mask = CWBackPixel | CWBorderPixel | CWOverrideRedirect;
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.override_redirect = options.overrideRedirect ? True : False;
    if (visual->ownColormap) {
        mColormap = XCreateColormap(display, parent, visual->visual, AllocNone);
        attributes.colormap = mColormap;
        mask |= CWColormap;
    }
    // X refuses a window with a zero side, so a requested 0 by 0 becomes 1 by 1.
    mWindow = XCreateWindow(display, parent, options.x, options.y, std::max(options.width, 1u),
                            std::max(options.height, 1u), 0, visual->depth, InputOutput,
                            visual->visual, mask, &attributes);
    mGeneration = XConnectionGeneration();
    // The ids are captured by value, so the release still works after the object has been moved or
    // its frame abandoned.
    mRelease = ReleaseOnFault([window = mWindow, colormap = mColormap, generation = mGeneration] {
        DestroyWindowResources(window, colormap, generation);
    });
    // The properties are set before mapping because a window manager reads them when the window is
    // mapped.
    SetIdentity(display, mWindow, options);
    if (options.mapped) XMapWindow(display, mWindow);
    // Xlib allocates ids on the client side, so mWindow is non-zero even when the server refused
    // the window; only the trap tells.
    if (trap.Failed()) Destroy();
}

OwnedWindow::~OwnedWindow() {
    Destroy();
}

OwnedWindow::OwnedWindow(OwnedWindow&& other) noexcept
    : mWindow(std::exchange(other.mWindow, 0)),
      mColormap(std::exchange(other.mColormap, 0)),
      mGeneration(std::exchange(other.mGeneration, 0)),
      mRelease(std::move(other.mRelease)) {}

OwnedWindow& OwnedWindow::operator=(OwnedWindow&& other) noexcept {
    if (this != &other) {
        // The window held so far is destroyed before its ids are overwritten.
        Destroy();
        mWindow = std::exchange(other.mWindow, 0);
        mColormap = std::exchange(other.mColormap, 0);
        mGeneration = std::exchange(other.mGeneration, 0);
        mRelease = std::move(other.mRelease);
    }
    return *this;
}

void OwnedWindow::Destroy() {
    DestroyWindowResources(mWindow, mColormap, mGeneration);
    mWindow = 0;
    mColormap = 0;
    mGeneration = 0;
    // This withdraws the fault release, and the zeroed ids make a second Destroy harmless.
    mRelease = ReleaseOnFault();
}

}  // namespace lpsys
