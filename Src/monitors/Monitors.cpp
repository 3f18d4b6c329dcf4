// Implements the monitor table's life of monitors/Monitors.h: enumeration,
// replacement and the display-change broadcast.
#include "monitors/Monitors.h"

#include "api/Lumenpane.h"
#include "monitors/DisplaySource.h"
#include "monitors/FullScreenWindows.h"
#include "monitors/MonitorTable.h"
#include "monitors/Stations.h"

namespace LP {
namespace {

// Both conditions must hold: a device with both flags set is rejected.
bool IsDesktopMonitor(const DisplayDevice& device) {
    return (device.stateFlags & kDisplayDeviceAttachedToDesktop) != 0 &&
           (device.stateFlags & kDisplayDeviceMirroringDriver) == 0;
}

}  // namespace

void EnumerateMonitors(std::vector<MonitorEntry>& list) {
    for (const DisplayDevice& device : GetDisplaySource()->EnumerateDisplayDevices()) {
        // The list is not cleared first, so callers pass an empty one. Position in the list
        // becomes the monitor index, and skipped devices take none: if the second of three is a
        // mirroring driver, the third gets index 1.
        if (IsDesktopMonitor(device)) list.push_back(MonitorEntryFor(device.mode));
    }
}

void InitializeMonitors() {
    std::vector<MonitorEntry> list;
    EnumerateMonitors(list);
    qrvcore::threads::ScopedLock lock(MonitorLock(), "InitializeMonitors");
    SwapMonitorTable(list);
}

void OnDisplayChange() {
    // Comes before the broadcast so that a receiver that queries the monitors in response sees the
    // new table and not the old one.
    RefreshFullScreenWindows(false);
    ZL::StationUtils::BroadcastMessage(DisplayConfigurationStationID(),
                                       DisplayConfigurationChanged());
}

}  // namespace LP
