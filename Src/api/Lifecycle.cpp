// Library start and stop: a start count under the module lock; only the
// first Initialize and the matching last Terminate do work.
#include <cstdint>

#include <boost/bind/bind.hpp>

#include "DK/DeviceKit.h"
#include "PX/PixelKit.h"
#include "RC/RasterCore.h"
#include "SV/SphereView.h"
#include "ZL/Foundation.h"
#include "api/AsyncDrawing.h"
#include "api/DisplayThread.h"
#include "api/Lumenpane.h"
#include "api/ModuleLock.h"
#include "api/SurfaceRegistry.h"
#include "devices/CudaDriverLoader.h"
#include "monitors/FullScreenWindows.h"
#include "monitors/Monitors.h"
#include "probe/CapabilityMask.h"
#include "probe/ConsoleCommands.h"
#include "probe/DisplayDriverCheck.h"
#include "probe/GPUConfigurationRecord.h"
#include "probe/ProbeProcess.h"
#include "qrvcore/threads/RecursiveMutex.h"
#include "system/Com.h"
#include "system/GLX.h"
#include "system/XConnection.h"

namespace LP {
namespace {

constexpr int kCudaApiVersion = 8000;

struct ModuleState {
    uint32_t initCount = 0;
    bool totalFailure = true;
};

ModuleState& Module() {
    static ModuleState state;
    return state;
}

void StartSuiteLibraries() {
    ZL::Foundation::Initialize();
    ZL::Messaging::Initialize();
    RC_Initialize();
    PX::Initialize();
}

void StopSuiteLibraries() {
    PX::Shutdown();
    RC_Terminate();
    ZL::Messaging::Terminate();
    ZL::Foundation::Terminate();
}

// A probe started early by ExecuteCardProbeAsync set up the component model
// on its own thread; otherwise this thread does it.
void AwaitEarlyProbeOrStartComponentModel() {
    if (auto probeExecutor = TakePendingProbeExecutor()) {
        probeExecutor->WaitForCompletion();
        return;
    }
    lpsys::InitializeComponentModel();
    lpsys::InitializeComponentModelSecurity();
}

// Masks that allow only the software renderer must reach Mesa before the
// process's first GLX call.
void SelectRendererFor(uint32_t mask) {
    if (mask == kCapabilityCpuOnly || mask == kCapabilityHasMetal)
        lpsys::RequestSoftwareRasterizer();
}

void StartGPUPaths(uint32_t mask) {
    InitializeDevicesFor(mask, true);
    if (DK::GetPrimaryDevice(DK::kDeviceFramework_CUDA)) LoadCudaDriver(0, kCudaApiVersion);
    lpsys::StartXConnection();
    InitializeMonitors();
    StartDisplayThread();
    GetDisplayExecutor()->CallAsync(boost::bind(&CheckDisplayDriver, mask), 0);
}

// Surfaces the host still holds give up their GL objects on the display
// thread before it ends; requests still waiting go with it.
void StopGPUPaths() {
    ReleaseRegisteredSurfaces();
    StopDisplayThread();
    DropPendingFrames();
    ShutdownFullScreenDisplays();
    lpsys::StopXConnection();
    DK::Terminate();
}

}  // namespace

qrvcore::threads::RecursiveMutex& ModuleLock() {
    static qrvcore::threads::RecursiveMutex lock;
    return lock;
}

bool Initialize() {
    auto& module = Module();
    qrvcore::threads::ScopedLock guard(ModuleLock());
    if (++module.initCount == 1) {
        StartSuiteLibraries();
        AwaitEarlyProbeOrStartComponentModel();
        const uint32_t mask = GetCapabilityMask();
        module.totalFailure = (mask == 0);
        if (!module.totalFailure) {
            SelectRendererFor(mask);
            StartGPUPaths(mask);
        }
        WriteGPUConfigurationRecord(mask);
        SV::Initialize();
        RegisterConsoleCommands();
    }
    return !module.totalFailure;
}

void Terminate() {
    auto& module = Module();
    qrvcore::threads::ScopedLock guard(ModuleLock());
    // A stop without a start is refused, so the count never wraps.
    if (module.initCount == 0) return;
    if (--module.initCount != 0) return;
    PruneSurfaceRegistry();
    SV::Terminate();
    if (!module.totalFailure) StopGPUPaths();
    lpsys::UninitializeComponentModel();
    StopSuiteLibraries();
}

}  // namespace LP
