// The host application's side in tests: a connection of its own to the
// test server, on which it makes and inspects windows as a host would.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/WaitUntil.h"

namespace lptest {

// Holds one Xlib connection for the object's lifetime and runs plain window requests over it.
// Methods that change windows or properties end with XSync, so the server has handled the change
// before they return and code on another connection can already see it. The queries need a round
// trip to the server, copy what Xlib allocated into standard containers and free it. A missing
// property or class hint comes back as an empty result, an unreadable pixel as channels of -1.
class HostDisplay {
public:
    // Ends the program with a message when there is no server to test on:
    // every use of the connection would fault.
    HostDisplay() : mDisplay(XOpenDisplay(nullptr)) {
        if (mDisplay) return;
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "no X server at DISPLAY=\"%s\": run the tests with Tools/test, or the program "
                     "under Tools/with-display\n",
                     name ? name : "");
        std::abort();
    }
    // Closing the connection also makes the server destroy the windows and colormaps still left
    // from it, so tests need not destroy each one.
    ~HostDisplay() {
        if (mDisplay) XCloseDisplay(mDisplay);
    }
    // A copy would close the same connection a second time.
    HostDisplay(const HostDisplay&) = delete;
    HostDisplay& operator=(const HostDisplay&) = delete;

    Display* Get() const { return mDisplay; }
    Window Root() const { return DefaultRootWindow(mDisplay); }
    // The depth that windows from CreateWindow get, since they copy it from the root.
    int RootDepth() const { return DefaultDepth(mDisplay, DefaultScreen(mDisplay)); }

    // A top-level window of the default visual, mapped unless told otherwise.
    Window CreateWindow(int x, int y, unsigned width, unsigned height, bool mapped = true) {
        XSetWindowAttributes attributes{};
        // Keeps a window manager from redirecting the map request, so the window is mapped
        // directly and stays a child of the root at the given position.
        attributes.override_redirect = True;
        Window window = XCreateWindow(mDisplay, Root(), x, y, width, height, 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
        if (mapped) XMapWindow(mDisplay, window);
        XSync(mDisplay, False);
        return window;
    }

    // A top-level window of the given visual, with its own colormap;
    // nullopt when the server has no such visual.
    std::optional<Window> CreateWindowOfVisual(unsigned long visualId, unsigned width,
                                               unsigned height) {
        XVisualInfo pattern{};
        pattern.visualid = visualId;
        int count = 0;
        XVisualInfo* info = XGetVisualInfo(mDisplay, VisualIDMask, &pattern, &count);
        if (!info) return std::nullopt;
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        // The colormap must belong to the window's visual, and a border pixel must be given: the
        // defaults are copied from the root and raise BadMatch when the visual or depth differs.
        attributes.colormap = XCreateColormap(mDisplay, Root(), info->visual, AllocNone);
        attributes.border_pixel = 0;
        attributes.background_pixel = 0;
        Window window = XCreateWindow(
            mDisplay, Root(), 0, 0, width, height, 0, info->depth, InputOutput, info->visual,
            CWOverrideRedirect | CWColormap | CWBorderPixel | CWBackPixel, &attributes);
        XFree(info);
        XMapWindow(mDisplay, window);
        XSync(mDisplay, False);
        return window;
    }

    void Destroy(Window window) {
        XDestroyWindow(mDisplay, window);
        XSync(mDisplay, False);
    }

    // With False the atom is created if nobody has interned the name yet.
    Atom GetAtom(const char* name) const { return XInternAtom(mDisplay, name, False); }

    // Xlib takes items of format 32 as an array of C longs, even where a long has 64 bits, hence
    // the vector of long. An empty vector leaves the property present with no items.
    void SetLongs(Window window, const char* property, Atom type, std::vector<long> values) {
        XChangeProperty(mDisplay, window, GetAtom(property), type, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values.data()),
                        static_cast<int>(values.size()));
        XSync(mDisplay, False);
    }

    void SetText(Window window, Atom property, const std::string& text) {
        XChangeProperty(mDisplay, window, property, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
        XSync(mDisplay, False);
    }

    void DeleteProperty(Window window, const char* property) {
        XDeleteProperty(mDisplay, window, GetAtom(property));
        XSync(mDisplay, False);
    }

    // Reads at most 1024 items from the start of the property. A missing property, one of another
    // type or one not of format 32 gives an empty vector, so the caller cannot tell these cases
    // from a property without items.
    std::vector<long> GetLongs(Window window, const char* property, Atom type) {
        std::vector<long> values;
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(mDisplay, window, GetAtom(property), 0, 1024, False, type,
                               &actualType, &format, &count, &remaining, &data) == Success &&
            data && format == 32) {
            const long* items = reinterpret_cast<const long*>(data);
            values.assign(items, items + count);
        }
        // Xlib may return a buffer even when there are no items or the format does not fit, so it
        // is freed outside the check.
        if (data) XFree(data);
        return values;
    }

    // WM_CLASS instance and class, joined by a slash.
    std::string GetClass(Window window) {
        XClassHint hint{};
        if (!XGetClassHint(mDisplay, window, &hint)) return "";
        std::string result = std::string(hint.res_name) + "/" + hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
        return result;
    }

    // Reads WM_NAME, so text set through SetText with XA_WM_NAME comes back here.
    std::string GetName(Window window) {
        char* name = nullptr;
        if (!XFetchName(mDisplay, window, &name) || !name) return "";
        std::string result = name;
        XFree(name);
        return result;
    }

    // Direct children only, in stacking order with the bottommost first.
    std::vector<Window> Children(Window window) {
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        std::vector<Window> result;
        if (XQueryTree(mDisplay, window, &root, &parent, &children, &count) && children) {
            result.assign(children, children + count);
        }
        if (children) XFree(children);
        return result;
    }

    // The value -1 marks a channel that could not be read, which no real channel value can equal.
    struct Colour {
        int red = -1;
        int green = -1;
        int blue = -1;
    };

    // What the server shows at x, y of the window, each channel scaled to
    // 0..255 through the window visual's masks.
    Colour ReadPixel(Window window, int x, int y) {
        Colour colour;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(mDisplay, window, &attributes)) return colour;
        // The window must be viewable and the pixel inside it, or the server answers BadMatch.
        // That goes to the X error handler first, and Xlib's default handler ends the program
        // before the null check is reached.
        XImage* image = XGetImage(mDisplay, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return colour;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        const Visual* visual = attributes.visual;
        colour.red = Channel(pixel, visual->red_mask);
        colour.green = Channel(pixel, visual->green_mask);
        colour.blue = Channel(pixel, visual->blue_mask);
        return colour;
    }

private:
    // Shifts mask and value down together until the mask's lowest bit is set, then scales with
    // rounding to nearest. For mask 0xf800 and pixel 0x8000 the value becomes 16 and the mask 31,
    // giving (16 * 255 + 15) / 31 = 132.
    static int Channel(unsigned long pixel, unsigned long mask) {
        // The shift loop below would never end on a mask without bits.
        if (mask == 0) return -1;
        unsigned long value = pixel & mask;
        while ((mask & 1) == 0) {
            mask >>= 1;
            value >>= 1;
        }
        return static_cast<int>((value * 255 + mask / 2) / mask);
    }

    // Not null once the constructor has returned, so the methods use it unchecked.
    Display* mDisplay;
};

}  // namespace lptest
