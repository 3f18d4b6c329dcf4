// The event thread of the library connection. It reads the connection's
// events and calls the procedure registered for the window an event is for,
// one event at a time; it stands for the thread that owns the library's
// windows. It runs while the connection is open (see XConnection.h).
#pragma once

#include <cstdint>
#include <functional>

#include "qrvcore/Types.h"

namespace lpsys {

struct WindowEvent {
    enum class Kind {
        kButtonPress,    // button 1 pressed; x, y window-relative
        kButtonRelease,  // button 1 released; x, y window-relative
        kPointerMotion,  // pointer moved; x, y window-relative
        kActivation,     // this process became active (active) or not
        kDisplayChange,  // the monitors or the screen changed (one per burst)
    };
    Kind kind = Kind::kPointerMotion;
    HWND window = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool active = false;
};

using WindowProcedure = std::function<void(const WindowEvent&)>;

// The events a procedure asks for.
enum WindowEventMask : unsigned {
    kPointerEvents = 1u << 0,        // button 1 press, release, pointer motion
    kActivationEvents = 1u << 1,     // the process's activation changes
    kDisplayChangeEvents = 1u << 2,  // RandR changes and root ConfigureNotify
};

// Registers (or replaces) the procedure of a window and selects the X input
// the mask needs. Activation is decided from the root window's
// _NET_ACTIVE_WINDOW and the active window's _NET_WM_PID; display changes
// from RandR screen-change and notify events and the root window's
// ConfigureNotify, where the events of one burst give one kDisplayChange.
// False when the connection is not open, the window is unknown, or another
// client already takes the window's button presses.
bool RegisterWindowProcedure(HWND window, unsigned eventMask, WindowProcedure procedure);

// Removes the procedure. When called off the event thread it returns only
// once the procedure is no longer running (so call it holding no lock the
// procedure takes); it is never called again after.
void UnregisterWindowProcedure(HWND window);

// True on the event thread.
bool IsEventThread();

}  // namespace lpsys
