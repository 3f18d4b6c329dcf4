// The player's own X window: a resizable top-level window on a connection
// of the player's, its title, its keys (and those of other windows it is
// told to watch), and its pixels read back for a snapshot.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PngFile.h"

namespace play {

enum class PlayerKey {
    kPause,
    kStepBack,
    kStepForward,
    kSeekForward,
    kSeekBack,
    kSeekFarForward,
    kSeekFarBack,
    kSeekStart,
    kFullScreen,
    kFirstField,
    kSecondField,
    kBothFields,
    kSafeAreas,
    kGrid,
    kDebugText,
    kSnapshot,
    kQuit,
};

// The player's action for a key, or nullopt for keys it ignores.
std::optional<PlayerKey> KeyForKeySym(KeySym key);

struct WindowEvents {
    std::vector<PlayerKey> keys;
    bool resized = false;
    bool closeRequested = false;
};

class PlayerWindow {
public:
    // Connects to $DISPLAY and maps a window of the size (fitted into the
    // screen, keeping its shape). Null with error set when there is no
    // display.
    static std::unique_ptr<PlayerWindow> Open(int width, int height, const std::string& title,
                                              std::string& error);
    ~PlayerWindow();
    PlayerWindow(const PlayerWindow&) = delete;
    PlayerWindow& operator=(const PlayerWindow&) = delete;

    Window Id() const { return mWindow; }
    // The connection's file descriptor, readable when events wait.
    int Descriptor() const;
    // True once the X server went away; nothing touches the connection then.
    bool IsConnectionLost() const;
    // Makes a round trip to the server (when the connection is not already
    // lost) and says whether the connection is still there.
    bool CheckConnection();
    // Waits until the window is mapped (at most a second).
    void WaitUntilMapped();
    // The keys of every watched window and the player window's own events.
    WindowEvents TakeEvents();
    void SetTitle(const std::string& title);
    // Takes the key presses of another client's window (the library's
    // full-screen window), which has the keyboard when it covers the player
    // window; a window that is gone by then costs nothing.
    void WatchKeys(Window window);
    // Leaves the keys of a watched window to others again.
    void ForgetKeys(Window window);
    // The window's pixels as the server shows them; nullopt when they
    // cannot be read.
    std::optional<RgbImage> Capture();

private:
    PlayerWindow(Display* display, Window window);

    Display* mDisplay;
    Window mWindow;
    Atom mDeleteWindow;
};

// Installs the process's handler for lost X connections, which lets every
// connection fail quietly instead of ending the process, and its handler of
// X errors, which lets the player's requests on a window that is gone fail
// quietly. Call before any other X call.
void PrepareX();

}  // namespace play
