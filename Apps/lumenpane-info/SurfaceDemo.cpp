// The surface demo: a host X window with a library surface drawn into it.
#include "SurfaceDemo.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <sstream>

#include "FK/PlatformWindowManager.h"
#include "api/Lumenpane.h"

namespace lpinfo {
namespace {

using Colour = ZL::ParamColor<unsigned long>;
using Rect = ZL::ParamRect<CRect>;

constexpr unsigned kWidth = 640;
constexpr unsigned kHeight = 360;
constexpr auto kHeadlessRunTime = std::chrono::seconds(1);
constexpr int kPollMilliseconds = 50;

// Asks the surface anew on each call, so the text printed at the end shows the size the window had
// then, not the one it was opened with.
std::string DescribeSurface(const ZL::InterfaceRef<ISurface>& surface) {
    const Rect size = surface->GetDisplaySize();
    std::ostringstream text;
    text << "Lumenpane surface demo\n"
         << size.Width() << " x " << size.Height() << " pixels, scale "
         << surface->GetDisplayScaleFactor() << "\n"
         << surface->GetSupportedPixelFormats().size() << " pixel formats\n"
         << "press a key to close";
    return text.str();
}

// A clear, then three fills and the text in one pass, on the display thread.
void Draw(const ZL::InterfaceRef<ISurface>& surface) {
    LP::ClearSurfaceAsync(surface, Colour::FromBytes(32, 32, 40, 255));
    const std::string text = DescribeSurface(surface);
    // The task runs later, so it captures copies of the surface reference and the text instead of
    // references to this function's locals. The size is read again inside the task because the
    // window may have changed since the text was made.
    surface->GetExecutor()->CallAsync(
        [surface, text] {
            const Rect size = surface->GetDisplaySize();
            // Integer division drops the remainder, so the last bar runs to the real right edge:
            // at width 640 the bars are 0-213, 213-426 and 426-640.
            const int third = size.Width() / 3;
            LP::DrawingSession session(surface);
            session.DrawFilledRectangle(Colour::FromBytes(200, 40, 40, 255),
                                        {0, size.Height() / 2, third, size.Height()});
            session.DrawFilledRectangle(Colour::FromBytes(40, 200, 40, 255),
                                        {third, size.Height() / 2, 2 * third, size.Height()});
            session.DrawFilledRectangle(
                Colour::FromBytes(40, 40, 200, 255),
                {2 * third, size.Height() / 2, size.Width(), size.Height()});
            session.DrawDebugText(text, {0, 0, size.Width(), size.Height() / 2});
        },
        0);
}

// True when a key was pressed; redraws after exposure or resizing.
bool HandleEvents(Display* display, const ZL::InterfaceRef<ISurface>& surface) {
    bool redraw = false;
    // Empties the whole event queue first, so a burst of exposures while the window is dragged
    // costs one redraw. A key press returns at once and drops any redraw still due.
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress) return true;
        if (event.type == Expose || event.type == ConfigureNotify) redraw = true;
    }
    if (redraw) {
        surface->UpdateWindow();
        Draw(surface);
    }
    return false;
}

void RunUntilClosed(Display* display, const ZL::InterfaceRef<ISurface>& surface) {
    const bool headless = !isatty(STDIN_FILENO);
    const auto end = std::chrono::steady_clock::now() + kHeadlessRunTime;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    // With a terminal on standard input the end time is ignored and a key press ends the loop.
    while (!headless || std::chrono::steady_clock::now() < end) {
        if (HandleEvents(display, surface)) return;
        // Waits on the socket after the queue is drained, since events Xlib has already read would
        // not wake poll. The 50 ms limit lets a headless run notice its end time.
        poll(&connection, 1, kPollMilliseconds);
    }
}

}  // namespace

int RunSurfaceDemo() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::cerr << "surface demo: no X display\n";
        return 1;
    }
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, 0);
    XStoreName(display, window, "Lumenpane surface demo");
    // Events are selected before the window is mapped, so that the first Expose is not missed.
    XSelectInput(display, window, KeyPressMask | ExposureMask | StructureNotifyMask);
    XMapWindow(display, window);
    // Waits until the server has handled the requests above, so the window exists before the
    // library is given its id.
    XSync(display, False);
    FK::PlatformWindowManager::Register(window);

    int status = 1;
    // The demo's own reference to the surface ends with this if statement, before the window is
    // unregistered and destroyed below.
    if (auto surface = LP::CreateLumenpane(window, nullptr)) {
        Draw(surface);
        RunUntilClosed(display, surface);
        std::cout << DescribeSurface(surface) << "\n";
        status = 0;
    } else {
        std::cerr << "surface demo: the library gave no surface\n";
    }
    FK::PlatformWindowManager::RemoveDependency(window);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return status;
}

}  // namespace lpinfo
