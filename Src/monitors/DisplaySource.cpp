// Implements the display source of monitors/DisplaySource.h and the
// system's own source over the X server's monitors.
#include "monitors/DisplaySource.h"

#include <mutex>

#include "system/XConnection.h"

namespace LP {
namespace {

class SystemDisplaySource : public IDisplaySource {
public:
    std::vector<DisplayDevice> EnumerateDisplayDevices() override {
        // Held until the function returns, so the connection stays in use during the enumeration.
        lpsys::XConnectionUse connection;
        std::vector<DisplayDevice> devices;
        for (const lpsys::MonitorDescription& monitor : lpsys::EnumerateSystemMonitors())
            devices.push_back(DisplayDevice{kDisplayDeviceAttachedToDesktop, monitor});
        return devices;
    }
};

// Guards only the pointer; enumeration runs outside the lock.
std::mutex sourceMutex;
std::shared_ptr<IDisplaySource> installedSource;

}  // namespace

std::shared_ptr<IDisplaySource> GetDisplaySource() {
    std::lock_guard<std::mutex> lock(sourceMutex);
    if (!installedSource) installedSource = std::make_shared<SystemDisplaySource>();
    // The caller gets a shared owner, so a source replaced meanwhile lives on until its last user
    // is done.
    return installedSource;
}

void SetDisplaySource(std::shared_ptr<IDisplaySource> source) {
    std::lock_guard<std::mutex> lock(sourceMutex);
    // Null is stored as it is; the next GetDisplaySource call then makes a new system source.
    installedSource = std::move(source);
}

}  // namespace LP
