/*
 * Turns the monitors reported by the system layer into display devices, one for one and in the
 * same order. Each gets only the attached flag, so the filter in EnumerateMonitors would keep them
 * all.
 */
#include "monitors/SystemDisplaySource.h"

#include "system/Monitors.h"
#include "system/XConnection.h"

namespace LP {
namespace {

DisplayDevice DeviceForMonitor(const lpsys::MonitorDescription& monitor) {
    DisplayDevice device;
    device.stateFlags = kDisplayDeviceAttachedToDesktop;
    device.mode.x = monitor.x;
    device.mode.y = monitor.y;
    device.mode.width = monitor.width;
    device.mode.height = monitor.height;
    device.mode.refreshHertz = monitor.refreshHertz;
    return device;
}

}  // namespace

std::vector<DisplayDevice> SystemDisplaySource::EnumerateDisplayDevices() {
    // Declared first so that it is held through the enumeration and let go last.
    lpsys::XConnectionUse connection;
    std::vector<DisplayDevice> devices;
    for (const lpsys::MonitorDescription& monitor : lpsys::EnumerateSystemMonitors())
        devices.push_back(DeviceForMonitor(monitor));
    return devices;
}

}  // namespace LP
