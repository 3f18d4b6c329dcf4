// One full-screen window: borderless, exactly covering its monitor, never
// taking the keyboard focus, hidden until shown.
#pragma once

#include <memory>

#include "ZL/Param.h"
#include "system/Windows.h"

namespace LP {

class FullScreenWindow {
public:
    // Use CreateFullScreenWindow.
    explicit FullScreenWindow(lpsys::OwnedWindow window);
    // Stops its event procedure, then destroys the window.
    ~FullScreenWindow();
    FullScreenWindow(const FullScreenWindow&) = delete;
    FullScreenWindow& operator=(const FullScreenWindow&) = delete;

    HWND Get() const { return mWindow.Get(); }

private:
    lpsys::OwnedWindow mWindow;
};

// Creates the window of a monitor at rect, registers it with the platform
// window manager and routes its events to FullScreenWindowProc; null when
// the window could not be made.
std::unique_ptr<FullScreenWindow> CreateFullScreenWindow(int monitorIndex,
                                                         const ZL::ParamRect<CRect>& rect);

}  // namespace LP
