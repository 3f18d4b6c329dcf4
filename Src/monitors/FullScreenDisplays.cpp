// EnableFullScreenDisplays and the shutdown routine: the X connection and
// the notification window that full-screen displays keep while enabled.
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "api/Lumenpane.h"
#include "monitors/FullScreenWindows.h"
#include "monitors/NotificationWindow.h"
#include "monitors/Stations.h"
#include "system/XConnection.h"

namespace LP {
namespace {

// Guards the two below. Never held while a window is destroyed, which may
// wait for a running OnDisplayChange.
std::mutex enabledMutex;
std::optional<lpsys::XConnectionUse> connection;
std::unique_ptr<NotificationWindow> notificationWindow;

void HoldConnection() {
    std::lock_guard<std::mutex> lock(enabledMutex);
    if (!connection) connection.emplace();
}

void CreateNotificationWindowOnce() {
    std::lock_guard<std::mutex> lock(enabledMutex);
    if (!notificationWindow) notificationWindow = CreateNotificationWindow();
}

std::unique_ptr<NotificationWindow> TakeNotificationWindow() {
    std::lock_guard<std::mutex> lock(enabledMutex);
    return std::move(notificationWindow);
}

void ReleaseConnection() {
    std::lock_guard<std::mutex> lock(enabledMutex);
    connection.reset();
}

}  // namespace

void EnableFullScreenDisplays() {
    HoldConnection();
    RefreshFullScreenWindows(false);
    CreateNotificationWindowOnce();
}

void ShutdownFullScreenDisplays() {
    TakeNotificationWindow().reset();
    RefreshFullScreenWindows(true);
    ReleaseConnection();
}

qrvcore::utility::ImmutableString GetFullScreenWindowStationID() {
    return FullScreenWindowStationID();
}

}  // namespace LP
