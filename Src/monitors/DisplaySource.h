// Where the monitor table learns which display devices exist: the system's
// monitor enumeration, or a scripted list that a test installs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace LP {

// State flags of a display device.
constexpr std::uint32_t kDisplayDeviceAttachedToDesktop = 1;
constexpr std::uint32_t kDisplayDeviceMirroringDriver = 8;

// A device's current mode; all zeros when its settings could not be read.
struct DisplayMode {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refreshHertz = 0;
};

struct DisplayDevice {
    std::uint32_t stateFlags = 0;
    DisplayMode mode;
};

class IDisplaySource {
public:
    virtual ~IDisplaySource() = default;
    // Every display device, in the system's order.
    virtual std::vector<DisplayDevice> EnumerateDisplayDevices() = 0;
};

// The source EnumerateMonitors reads. Installing null restores the system's
// own source.
std::shared_ptr<IDisplaySource> GetDisplaySource();
void SetDisplaySource(std::shared_ptr<IDisplaySource> source);

}  // namespace LP
