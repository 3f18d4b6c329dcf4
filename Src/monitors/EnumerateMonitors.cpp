/*
 * Turns the devices of the current display source into monitor entries, leaving out detached and
 * mirroring ones. Entries already in the caller's list are kept.
 */
#include "monitors/EnumerateMonitors.h"

#include "monitors/DisplaySource.h"

namespace LP {
namespace {

bool IsDesktopMonitor(const DisplayDevice& device) {
    return (device.stateFlags & kDisplayDeviceAttachedToDesktop) != 0 &&
           (device.stateFlags & kDisplayDeviceMirroringDriver) == 0;
}

MonitorEntry EntryForMode(const DisplayMode& mode) {
    MonitorEntry entry;
    // Right and bottom are one past the last pixel: a 1920-wide mode at x 1920 spans 1920 to 3840.
    entry.rect =
        ZL::ParamRect<CRect>(mode.x, mode.y, mode.x + static_cast<std::int32_t>(mode.width),
                             mode.y + static_cast<std::int32_t>(mode.height));
    entry.frameDuration = FrameDurationForRefreshRate(mode.refreshHertz);
    return entry;
}

}  // namespace

void EnumerateMonitors(std::vector<MonitorEntry>& list) {
    for (const DisplayDevice& device : GetDisplaySource()->EnumerateDisplayDevices()) {
        if (IsDesktopMonitor(device)) list.push_back(EntryForMode(device.mode));
    }
}

}  // namespace LP
