// Windows of the library connection, and queries and changes that work on
// any window id, the host's included. A destroyed or foreign-connection id
// is never fatal: its X errors are trapped and the call answers its failure
// value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "qrvcore/Types.h"
#include "system/Geometry.h"
#include "system/SignalGuard.h"

namespace lpsys {

struct WindowOptions {
    // WM_CLASS (as both instance and class) and WM_NAME.
    std::string className;
    std::string title;
    // Position relative to the parent and size; a size of 0 counts as 1.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    // 0: a top-level window (child of the root window).
    HWND parent = 0;
    // The window manager neither decorates nor moves it.
    bool overrideRedirect = false;
    // WM_HINTS input: false asks the window manager never to give it the
    // keyboard focus.
    bool takesFocus = true;
    // Map it at creation (otherwise it stays unmapped).
    bool mapped = false;
    // X visual id of the window, 0 for the parent's; a window with another
    // visual than its parent's gets a colormap of its own.
    unsigned long visualId = 0;
};

// A window made on the library connection, destroyed with the object.
class OwnedWindow {
public:
    OwnedWindow() = default;
    // Creates the window; Get() is 0 when that failed.
    explicit OwnedWindow(const WindowOptions& options);
    ~OwnedWindow();
    OwnedWindow(OwnedWindow&& other) noexcept;
    OwnedWindow& operator=(OwnedWindow&& other) noexcept;
    OwnedWindow(const OwnedWindow&) = delete;
    OwnedWindow& operator=(const OwnedWindow&) = delete;

    HWND Get() const { return mWindow; }
    explicit operator bool() const { return mWindow != 0; }

private:
    void Destroy();

    HWND mWindow = 0;
    unsigned long mColormap = 0;
    std::uint64_t mGeneration = 0;
    ReleaseOnFault mRelease;  // destroys the window when a fault abandons its owner
};

// The root window of the connection's default screen; 0 when not open.
HWND GetRootWindow();

// The server knows the window (XGetWindowAttributes succeeds).
bool IsWindow(HWND window);
// The window and all its ancestors are mapped.
bool IsWindowViewable(HWND window);
// _NET_WM_STATE holds both _NET_WM_STATE_MAXIMIZED_VERT and _HORZ.
bool IsWindowZoomed(HWND window);
// The window's X visual id; nullopt for an unknown window.
std::optional<unsigned long> GetWindowVisualId(HWND window);

// The outer frame in root coordinates: the window with its border and the
// window manager's _NET_FRAME_EXTENTS.
std::optional<Rect> GetWindowFrameRect(HWND window);
// The window's inside area in root coordinates.
std::optional<Rect> GetWindowClientRect(HWND window);
// Width and height of the window's inside area.
std::optional<Size> GetWindowClientSize(HWND window);
// Xft.dpi of the screen's resource database, else 96; nullopt for an
// unknown window.
std::optional<float> GetWindowDpi(HWND window);

// Maps the window, raises it and asks to keep it above other windows.
void MapAndKeepAbove(HWND window);
// Stops keeping the window above other windows; it stays where it is.
void StopKeepingAbove(HWND window);
// Unmaps (withdraws, for a top-level window) the window.
void UnmapWindow(HWND window);
// Moves and resizes the window in its parent's coordinates (root
// coordinates for a top-level window); sizes below 1 count as 1.
void MoveResizeWindow(HWND window, const Rect& rect);

// _NET_WM_PID of the window is this process's id.
bool IsWindowOfThisProcess(HWND window);
// The root window's _NET_ACTIVE_WINDOW when it is a window of this process,
// else 0.
HWND GetActiveWindowOfProcess();

}  // namespace lpsys
