// The hidden window through which display changes reach OnDisplayChange.
#pragma once

#include <memory>

#include "system/Windows.h"

namespace LP {

class NotificationWindow {
public:
    explicit NotificationWindow(lpsys::OwnedWindow window);
    // Returns once OnDisplayChange no longer runs for it.
    ~NotificationWindow();
    NotificationWindow(const NotificationWindow&) = delete;
    NotificationWindow& operator=(const NotificationWindow&) = delete;

    HWND Get() const { return mWindow.Get(); }

private:
    lpsys::OwnedWindow mWindow;
};

// A disabled 1-by-1 child of the desktop window at 0,0; null when there is
// no desktop window or the window could not be made.
std::unique_ptr<NotificationWindow> CreateNotificationWindow();

}  // namespace LP
