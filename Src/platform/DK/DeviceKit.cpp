// Implements the device library's start, stop and device lists of
// DK/DeviceKit.h, and the provider of this machine's devices.
#include "DK/DeviceKit.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "DK/DeviceProvider.h"
#include "DK/OpenCLDevices.h"
#include "DK/Requirements.h"
#include "system/SignalGuard.h"

namespace DK {

namespace {

// The devices of this machine: OpenCL devices through the ICD loader.
// There are no Metal devices on this system, and this library has no CUDA
// driver binding of its own, so it reports no CUDA devices.
class SystemDeviceProvider : public DeviceProvider {
public:
    std::vector<boost::shared_ptr<Device>> FindDevices(
        const FrameworkSelection& frameworks) override {
        // OpenCL is the one framework this provider can serve, so a selection without it returns
        // an empty list before the OpenCL lookup is started.
        if (!frameworks.opencl) return {};
        return FindOpenCLDevices();
    }
};

// The mutex guards the three other members, and the public functions take it before touching them.
// The device list is filled when startCount leaves 0 and emptied when it returns to 0; the
// provider is separate from that cycle and survives the last Terminate.
struct ModuleState {
    std::mutex mutex;
    int startCount = 0;
    std::vector<boost::shared_ptr<Device>> devices;
    boost::shared_ptr<DeviceProvider> provider;
};

// A function-local static is built on first use, and C++ makes that construction thread-safe, so
// callers do not depend on the order in which static objects are initialised.
ModuleState& State() {
    static ModuleState state;
    return state;
}

// The caller must hold state.mutex. The system provider is created only when none is set, which is
// how setting a null provider brings it back.
boost::shared_ptr<DeviceProvider> ProviderLocked(ModuleState& state) {
    if (!state.provider) state.provider = boost::make_shared<SystemDeviceProvider>();
    return state.provider;
}

std::vector<boost::shared_ptr<Device>> FindSelectedDevices(DeviceProvider& provider,
                                                           const FrameworkSelection& frameworks) {
    if (frameworks.IsEmpty()) return {};
    std::vector<boost::shared_ptr<Device>> devices = provider.FindDevices(frameworks);
    // Removes null entries as well as devices of frameworks not asked for, so the rest of this
    // file can dereference each stored device without a check. The order of the kept devices is
    // unchanged, and GetDevice indexes rely on it.
    devices.erase(std::remove_if(devices.begin(), devices.end(),
                                 [&](const boost::shared_ptr<Device>& device) {
                                     return !device || !frameworks.Includes(device->GetFramework());
                                 }),
                  devices.end());
    return devices;
}

// Copies the shared pointers under the lock, so the caller can examine the devices without holding
// it, and they stay alive even if another thread runs the last Terminate meanwhile.
std::vector<boost::shared_ptr<Device>> Snapshot() {
    ModuleState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.devices;
}

// The list order decides between several suitable devices. With allowCPU false a CPU device is
// meant to fail the requirements check, which lets the caller search for GPUs first.
boost::shared_ptr<Device> FirstPrimaryCandidate(
    const std::vector<boost::shared_ptr<Device>>& devices, int framework, bool allowCPU) {
    for (const boost::shared_ptr<Device>& device : devices) {
        if (device->GetFramework() == framework && device->IsInitialized() &&
            MeetsAllRequirements(device, allowCPU))
            return device;
    }
    return {};
}

}  // namespace

void SetDeviceProvider(boost::shared_ptr<DeviceProvider> provider) {
    ModuleState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.provider = std::move(provider);
}

void Initialize(bool cuda, bool opencl, bool metal, bool atLibraryStart, void* hostContext,
                void* hostData) {
    ModuleState& state = State();
    // The drivers enumerate under the lock, which a fault caught around this
    // (the probe report) gives back.
    const lpsys::FaultSafeLock<std::mutex> lock(state.mutex);
    if (state.startCount++ > 0) return;
    state.devices =
        FindSelectedDevices(*ProviderLocked(state), FrameworkSelection{cuda, opencl, metal});
}

void Terminate() {
    std::vector<boost::shared_ptr<Device>> dropped;
    {
        ModuleState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.startCount == 0) return;
        if (--state.startCount == 0) dropped.swap(state.devices);
    }
    // The devices' own clean-up (contexts) runs outside the module lock.
    // Devices a host still holds give their offscreen OpenGL contexts up
    // now, while the X connection those live on is still open.
    for (const boost::shared_ptr<Device>& device : dropped) device->ReleaseOffscreenOpenGLContext();
}

int GetStartCount() {
    ModuleState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.startCount;
}

int GetDeviceCount() {
    ModuleState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return static_cast<int>(state.devices.size());
}

boost::shared_ptr<Device> GetDevice(int index) {
    ModuleState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The negative test must come before the cast to size_t, which would turn -1 into a huge
    // index.
    if (index < 0 || index >= static_cast<int>(state.devices.size())) return {};
    return state.devices[static_cast<std::size_t>(index)];
}

boost::shared_ptr<Device> GetPrimaryDevice(int framework) {
    const std::vector<boost::shared_ptr<Device>> devices = Snapshot();
    // Two passes make a GPU win over a CPU device that stands earlier in the list: for a suitable
    // CPU followed by a suitable GPU, the first pass skips the CPU and returns the GPU.
    if (boost::shared_ptr<Device> gpu = FirstPrimaryCandidate(devices, framework, false))
        return gpu;
    return FirstPrimaryCandidate(devices, framework, true);
}

}  // namespace DK
