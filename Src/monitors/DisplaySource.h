// Where the monitor table learns which display devices exist: the system's
// monitor enumeration, or a scripted list that a test installs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "system/Monitors.h"

namespace LP {

// State flags of a display device.
constexpr std::uint32_t kDisplayDeviceAttachedToDesktop = 1;
constexpr std::uint32_t kDisplayDeviceMirroringDriver = 8;

// A device's current mode (the system layer's description of a monitor);
// all zeros when its settings could not be read.
struct DisplayDevice {
    std::uint32_t stateFlags = 0;
    lpsys::MonitorDescription mode;
};

class IDisplaySource {
public:
    virtual ~IDisplaySource() = default;
    // Every display device, in the system's order.
    virtual std::vector<DisplayDevice> EnumerateDisplayDevices() = 0;
};

// The source EnumerateMonitors reads. Installing null restores the system's
// own source: one attached device per active RandR monitor. RandR monitors
// are areas of the desktop (cloned outputs share one, outputs without a
// mode have none), so every device is attached and none is a mirroring
// driver.
std::shared_ptr<IDisplaySource> GetDisplaySource();
void SetDisplaySource(std::shared_ptr<IDisplaySource> source);

}  // namespace LP
