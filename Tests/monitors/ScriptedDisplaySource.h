// A display source that answers a list the test sets, installed for the
// life of the object; the monitor table is emptied again afterwards.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "monitors/DisplaySource.h"
#include "monitors/Monitors.h"

namespace lptest {

// Takes a position and a size, not a right and bottom edge, with the flags left to the caller.
inline LP::DisplayDevice Device(std::uint32_t flags, std::int32_t x, std::int32_t y,
                                std::uint32_t width, std::uint32_t height,
                                std::uint32_t hertz = 60) {
    LP::DisplayDevice device;
    device.stateFlags = flags;
    device.mode = lpsys::MonitorDescription{x, y, width, height, hertz};
    return device;
}

// Monitor(960, 0, 960, 1080) therefore covers the columns from 960 up to, but not including, 1920.
inline LP::DisplayDevice Monitor(std::int32_t x, std::int32_t y, std::uint32_t width,
                                 std::uint32_t height, std::uint32_t hertz = 60) {
    return Device(LP::kDisplayDeviceAttachedToDesktop, x, y, width, height, hertz);
}

// The lock lets a test replace the list while another thread enumerates it.
class ScriptedDisplaySource : public LP::IDisplaySource {
public:
    // Changes just the answer; tests call InitializeMonitors afterwards to bring the monitor table
    // up to date.
    void SetDevices(std::vector<LP::DisplayDevice> devices) {
        std::lock_guard<std::mutex> lock(mMutex);
        mDevices = std::move(devices);
    }

    std::vector<LP::DisplayDevice> EnumerateDisplayDevices() override {
        std::lock_guard<std::mutex> lock(mMutex);
        // The copy is made while the lock is held, so the caller's list is unaffected by a later
        // SetDevices.
        return mDevices;
    }

private:
    mutable std::mutex mMutex;
    std::vector<LP::DisplayDevice> mDevices;
};

class InstalledDisplaySource {
public:
    // Starts with an empty list until the test sets one.
    InstalledDisplaySource() : mSource(std::make_shared<ScriptedDisplaySource>()) {
        LP::SetDisplaySource(mSource);
    }
    ~InstalledDisplaySource() {
        // The order matters: the table is emptied by reading this source's empty list, so the
        // source must still be installed when InitializeMonitors runs.
        mSource->SetDevices({});
        LP::InitializeMonitors();
        LP::SetDisplaySource(nullptr);
    }
    InstalledDisplaySource(const InstalledDisplaySource&) = delete;
    InstalledDisplaySource& operator=(const InstalledDisplaySource&) = delete;

    ScriptedDisplaySource& operator*() const { return *mSource; }
    ScriptedDisplaySource* operator->() const { return mSource.get(); }

private:
    std::shared_ptr<ScriptedDisplaySource> mSource;
};

}  // namespace lptest
