// The test's hand on a running player's window (or another top-level
// window): finds it on the display by its class, sends it keys, or sends
// keys to wherever the keyboard's focus is, and reads its pixels and title,
// as a user and a screen would. Include after GoogleTest (Xlib's macros
// clash with its names).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "FfmpegClips.h"

namespace playtest {

// Other clients' windows come and go between a query and the next request
// about them (the player's library makes and drops windows as it starts):
// such a request fails quietly instead of ending the test.
inline int IgnoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

class PlayerWindowDriver {
public:
    // The window of class className on display (empty: $DISPLAY).
    explicit PlayerWindowDriver(const std::string& className = "lumenpane-play",
                                const std::string& display = {})
        : mDisplay(XOpenDisplay(display.empty() ? nullptr : display.c_str())),
          mClassName(className) {
        XSetErrorHandler(IgnoreXErrors);
    }
    ~PlayerWindowDriver() {
        if (mDisplay) XCloseDisplay(mDisplay);
    }
    PlayerWindowDriver(const PlayerWindowDriver&) = delete;
    PlayerWindowDriver& operator=(const PlayerWindowDriver&) = delete;

    // Looks for the top-level window of the class for up to the limit;
    // false when there is none.
    bool Find(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (mDisplay && std::chrono::steady_clock::now() < deadline) {
            if ((mWindow = Search())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void Press(KeySym key) {
        XKeyEvent event{};
        event.type = KeyPress;
        event.display = mDisplay;
        event.window = mWindow;
        event.root = DefaultRootWindow(mDisplay);
        event.keycode = XKeysymToKeycode(mDisplay, key);
        event.same_screen = True;
        XSendEvent(mDisplay, mWindow, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
        XSync(mDisplay, False);
    }

    // Gives the window the keyboard's focus, as a click would without a
    // window manager.
    void Focus() {
        XSetInputFocus(mDisplay, mWindow, RevertToPointerRoot, CurrentTime);
        XSync(mDisplay, False);
    }

    // A key press delivered as the keyboard's are: to the focus window.
    void PressInFocus(KeySym key) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(mDisplay, &focus, &revert);
        XKeyEvent event{};
        event.type = KeyPress;
        event.display = mDisplay;
        event.window = focus;
        event.root = DefaultRootWindow(mDisplay);
        event.keycode = XKeysymToKeycode(mDisplay, key);
        event.same_screen = True;
        XSendEvent(mDisplay, InputFocus, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
        XSync(mDisplay, False);
    }

    // True while the window is mapped and viewable.
    bool IsShown() {
        XWindowAttributes state{};
        return XGetWindowAttributes(mDisplay, mWindow, &state) && state.map_state == IsViewable;
    }

    // The window's name as the server holds it; empty when it has none.
    std::string Title() {
        char* name = nullptr;
        if (!XFetchName(mDisplay, mWindow, &name) || !name) return {};
        const std::string title = name;
        XFree(name);
        return title;
    }

    // The number a numbered clip's picture carries (see
    // NumberedClipArguments) when the window shows it at its own size; -1
    // when it shows none or cannot be read.
    int ShownNumber() {
        XImage* image =
            XGetImage(mDisplay, mWindow, 0, kNumberCell / 2, kNumberedWidth, 1, AllPlanes, ZPixmap);
        if (!image) return -1;
        const int number = NumberFromCells(
            [&](int x) { return static_cast<int>((XGetPixel(image, x, 0) >> 8) & 0xFF); });
        XDestroyImage(image);
        return number;
    }

    // The window's pixel, 8-bit RGB, on a 24-bit visual.
    std::optional<std::array<int, 3>> Pixel(int x, int y) {
        XImage* image = XGetImage(mDisplay, mWindow, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return std::nullopt;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return std::array<int, 3>{static_cast<int>((pixel >> 16) & 0xFF),
                                  static_cast<int>((pixel >> 8) & 0xFF),
                                  static_cast<int>(pixel & 0xFF)};
    }

    // The first column of row y from which the picture is brighter than
    // the threshold, or -1.
    int FirstBrightColumn(int y, int width, int threshold) {
        XImage* image = XGetImage(mDisplay, mWindow, 0, y, width, 1, AllPlanes, ZPixmap);
        if (!image) return -1;
        int found = -1;
        for (int x = 0; x < width && found < 0; ++x)
            if (static_cast<int>((XGetPixel(image, x, 0) >> 8) & 0xFF) > threshold) found = x;
        XDestroyImage(image);
        return found;
    }

    // Pixels of pure white in the rectangle.
    int CountWhite(int x, int y, int width, int height) {
        XImage* image = XGetImage(mDisplay, mWindow, x, y, width, height, AllPlanes, ZPixmap);
        if (!image) return -1;
        int count = 0;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                if ((XGetPixel(image, column, row) & 0xFFFFFF) == 0xFFFFFF) ++count;
        XDestroyImage(image);
        return count;
    }

private:
    Window Search() {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(mDisplay, DefaultRootWindow(mDisplay), &root, &parent, &children, &count))
            return 0;
        Window found = 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XClassHint hint{};
            if (!XGetClassHint(mDisplay, children[i], &hint)) continue;
            if (hint.res_class && mClassName == hint.res_class) found = children[i];
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        XFree(children);
        return found;
    }

    Display* mDisplay;
    std::string mClassName;
    Window mWindow = 0;
};

}  // namespace playtest
