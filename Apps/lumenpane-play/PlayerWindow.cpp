// PlayerWindow: the player's X window, its events and its read-back.
#include "PlayerWindow.h"

#include "DisplayMutex.h"

#include <unistd.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace play {
namespace {

std::atomic<Display*> gPlayerDisplay{nullptr};
std::atomic<bool> gConnectionLost{false};

// A lost server marks the player's connection lost instead of ending the
// process. A connection of neither the player nor the library (one a
// driver opened) would end the process through Xlib's exit, whose
// destructors race the threads still drawing: the process ends at once
// with the player's one line instead.
int HandleIOError(Display* display) {
    if (display == gPlayerDisplay.load()) {
        gConnectionLost.store(true);
        return 0;
    }
    static const char kLine[] = "lumenpane-play: the X server connection was lost\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    _exit(1);
}

XErrorHandler gDefaultErrorHandler = nullptr;

// A watched window of another client may be destroyed before the player
// forgets it; every other error is Xlib's to report.
int HandleXError(Display* display, XErrorEvent* error) {
    if (display == gPlayerDisplay.load() && error->error_code == BadWindow) return 0;
    return gDefaultErrorHandler ? gDefaultErrorHandler(display, error) : 0;
}

// Xlib calls this on the thread whose call met the loss, after the I/O
// error handler, expecting an exit: it has given that thread the display's
// user lock and released the display's mutex. The process goes on, and the
// failed call releases the mutex once more on its way out; so the user lock
// goes back (the dead display can still be closed) and the mutex is taken
// again, leaving every lock as the failed call expects it.
void KeepProcessAlive(Display* display, void*) {
    XUnlockDisplay(display);
    RetakeDisplayMutex(display);
}

constexpr auto kMapWait = std::chrono::milliseconds(1000);
constexpr auto kMapPoll = std::chrono::milliseconds(5);

struct KeyAction {
    KeySym key;
    PlayerKey action;
};

constexpr KeyAction kKeys[] = {
    {XK_space, PlayerKey::kPause},
    {XK_Left, PlayerKey::kStepBack},
    {XK_Right, PlayerKey::kStepForward},
    {XK_Up, PlayerKey::kSeekForward},
    {XK_Down, PlayerKey::kSeekBack},
    {XK_Page_Up, PlayerKey::kSeekFarForward},
    {XK_Page_Down, PlayerKey::kSeekFarBack},
    {XK_Home, PlayerKey::kSeekStart},
    {XK_f, PlayerKey::kFullScreen},
    {XK_1, PlayerKey::kFirstField},
    {XK_2, PlayerKey::kSecondField},
    {XK_3, PlayerKey::kBothFields},
    {XK_s, PlayerKey::kSafeAreas},
    {XK_g, PlayerKey::kGrid},
    {XK_d, PlayerKey::kDebugText},
    {XK_c, PlayerKey::kSnapshot},
    {XK_q, PlayerKey::kQuit},
    {XK_Escape, PlayerKey::kQuit},
};

// The size fitted into the screen with its shape kept.
void FitIntoScreen(int screenWidth, int screenHeight, int& width, int& height) {
    if (width <= screenWidth && height <= screenHeight) return;
    const double scale = std::min(static_cast<double>(screenWidth) / width,
                                  static_cast<double>(screenHeight) / height);
    width = std::max(1, static_cast<int>(width * scale));
    height = std::max(1, static_cast<int>(height * scale));
}

// One channel of a pixel as 8 bits, whatever the visual's channel width.
std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    const unsigned long value = (pixel >> shift) & mask;
    return static_cast<std::uint8_t>((value * 255 + mask / 2) / mask);
}

}  // namespace

std::optional<PlayerKey> KeyForKeySym(KeySym key) {
    for (const KeyAction& entry : kKeys)
        if (entry.key == key) return entry.action;
    return std::nullopt;
}

void PrepareX() {
    XInitThreads();
    XSetIOErrorHandler(HandleIOError);
    gDefaultErrorHandler = XSetErrorHandler(HandleXError);
}

std::unique_ptr<PlayerWindow> PlayerWindow::Open(int width, int height, const std::string& title,
                                                 std::string& error) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        error = "cannot open the X display \"" + std::string(XDisplayName(nullptr)) + "\"";
        return nullptr;
    }
    gPlayerDisplay.store(display);
    XSetIOErrorExitHandler(display, KeepProcessAlive, nullptr);
    const int screen = DefaultScreen(display);
    FitIntoScreen(DisplayWidth(display, screen), DisplayHeight(display, screen), width, height);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.event_mask = KeyPressMask | StructureNotifyMask | ExposureMask;
    const Window window =
        XCreateWindow(display, RootWindow(display, screen), 0, 0, width, height, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, window, title.c_str());
    XClassHint hint{const_cast<char*>("lumenpane-play"), const_cast<char*>("lumenpane-play")};
    XSetClassHint(display, window, &hint);
    std::unique_ptr<PlayerWindow> result(new PlayerWindow(display, window));
    XSetWMProtocols(display, window, &result->mDeleteWindow, 1);
    XMapWindow(display, window);
    XSync(display, False);
    return result;
}

PlayerWindow::PlayerWindow(Display* display, Window window)
    : mDisplay(display),
      mWindow(window),
      mDeleteWindow(XInternAtom(display, "WM_DELETE_WINDOW", False)) {}

PlayerWindow::~PlayerWindow() {
    if (!IsConnectionLost()) XDestroyWindow(mDisplay, mWindow);
    XCloseDisplay(mDisplay);
    gPlayerDisplay.store(nullptr);
}

int PlayerWindow::Descriptor() const {
    return ConnectionNumber(mDisplay);
}

bool PlayerWindow::IsConnectionLost() const {
    return gConnectionLost.load();
}

bool PlayerWindow::CheckConnection() {
    if (!IsConnectionLost()) XSync(mDisplay, False);
    return !IsConnectionLost();
}

void PlayerWindow::WaitUntilMapped() {
    const auto deadline = std::chrono::steady_clock::now() + kMapWait;
    while (!IsConnectionLost() && std::chrono::steady_clock::now() < deadline) {
        XWindowAttributes state{};
        if (XGetWindowAttributes(mDisplay, mWindow, &state) && state.map_state == IsViewable)
            return;
        std::this_thread::sleep_for(kMapPoll);
    }
}

WindowEvents PlayerWindow::TakeEvents() {
    WindowEvents events;
    while (!IsConnectionLost() && XPending(mDisplay) > 0) {
        XEvent event;
        XNextEvent(mDisplay, &event);
        if (event.type == KeyPress) {
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            if (const auto action = KeyForKeySym(key)) events.keys.push_back(*action);
        } else if (event.type == ConfigureNotify || event.type == MapNotify) {
            events.resized = true;
        } else if (event.type == ClientMessage &&
                   static_cast<Atom>(event.xclient.data.l[0]) == mDeleteWindow) {
            events.closeRequested = true;
        }
    }
    return events;
}

void PlayerWindow::SetTitle(const std::string& title) {
    if (IsConnectionLost()) return;
    XStoreName(mDisplay, mWindow, title.c_str());
    XFlush(mDisplay);
}

void PlayerWindow::WatchKeys(Window window) {
    if (IsConnectionLost() || !window) return;
    XSelectInput(mDisplay, window, KeyPressMask);
    XFlush(mDisplay);
}

void PlayerWindow::ForgetKeys(Window window) {
    if (IsConnectionLost() || !window) return;
    XSelectInput(mDisplay, window, NoEventMask);
    XFlush(mDisplay);
}

std::optional<RgbImage> PlayerWindow::Capture() {
    if (IsConnectionLost()) return std::nullopt;
    XWindowAttributes state{};
    if (!XGetWindowAttributes(mDisplay, mWindow, &state)) return std::nullopt;
    XImage* image =
        XGetImage(mDisplay, mWindow, 0, 0, state.width, state.height, AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    RgbImage result{state.width, state.height, {}};
    result.pixels.reserve(static_cast<std::size_t>(state.width) * state.height * 3);
    for (int y = 0; y < state.height; ++y)
        for (int x = 0; x < state.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            result.pixels.push_back(Channel(pixel, image->red_mask));
            result.pixels.push_back(Channel(pixel, image->green_mask));
            result.pixels.push_back(Channel(pixel, image->blue_mask));
        }
    XDestroyImage(image);
    return result;
}

}  // namespace play
