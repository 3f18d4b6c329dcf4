// Surface creation for windows and monitors, through the weak registry.
#include "api/SurfaceRegistry.h"

#include <boost/bind/bind.hpp>
#include <chrono>
#include <map>
#include <thread>

#include "api/DisplayThread.h"
#include "api/Lumenpane.h"
#include "api/ModuleLock.h"
#include "display/FrameDisplay.h"
#include "monitors/FullScreenWindows.h"
#include "probe/CapabilityMask.h"
#include "surface/CallOnDisplayThread.h"
#include "surface/ISurfacePrivate.h"
#include "surface/OpenGLSurface.h"
#include "surface/ProxySurface.h"

namespace LP {
namespace {

// Hands out one registered surface per window, reusing the live one when the device matches and
// otherwise building a new one. The create functions funnel into CreateSurfaceForWindow, which
// takes the module lock, looks the window up in the registry and prunes dead entries before
// returning. The map holds reference brokers rather than surfaces, so it keeps no surface alive,
// and each lookup must turn a broker back into a strong reference that may be null. Creation
// itself returns null when a stop is waiting or there is no executor.
constexpr int kApplicationWindow = -1;
constexpr auto kModuleLockRetry = std::chrono::milliseconds(1);

// Takes the module lock for a creation. A stop holds it while it waits for
// the display thread, so a creation on that thread gives up (false) once a
// stop is waiting, instead of waiting for ever.
bool LockModuleForCreation() {
    if (!IsOnDisplayThread()) {
        ModuleLock().Lock("LP::CreateSurfaceForWindow");
        return true;
    }
    // The stop flag is read only after a failed try, so a free lock is taken even while a stop is
    // under way.
    while (!ModuleLock().TryLock()) {
        if (IsDisplayThreadStopping()) return false;
        std::this_thread::sleep_for(kModuleLockRetry);
    }
    return true;
}

// Gives back a module lock taken by LockModuleForCreation.
class UnlockModuleOnExit {
public:
    // Takes no lock itself: it may be constructed only after LockModuleForCreation returned true,
    // since the destructor unlocks unconditionally.
    UnlockModuleOnExit() = default;
    ~UnlockModuleOnExit() { ModuleLock().Unlock(); }
    UnlockModuleOnExit(const UnlockModuleOnExit&) = delete;
    UnlockModuleOnExit& operator=(const UnlockModuleOnExit&) = delete;
};

// Guarded by the module lock.
std::map<HWND, ZL::ReferenceBrokerHandle>& Registry() {
    static std::map<HWND, ZL::ReferenceBrokerHandle> registry;
    return registry;
}

ZL::InterfaceRef<ISurface> LiveSurface(const ZL::ReferenceBrokerHandle& broker) {
    return ZL::InterfaceRef<ISurface>(broker->LockRef());
}

// Null both for a window with no entry and for one whose surface is gone.
ZL::InterfaceRef<ISurface> RegisteredSurface(HWND window) {
    const auto found = Registry().find(window);
    return found == Registry().end() ? nullptr : LiveSurface(found->second);
}

FrameDisplayMaker& CurrentFrameDisplayMaker() {
    static FrameDisplayMaker maker = &MakeFrameDisplay;
    return maker;
}

ZL::InterfaceRef<ISurface> NewSurface(const DisplayExecutorPtr& executor, HWND window,
                                      int monitorIndex,
                                      const boost::shared_ptr<DK::Device>& device) {
    OpenGLSurfaceSetup setup;
    setup.executor = executor;
    setup.capabilities = GetCapabilityMask();
    setup.makeFrameDisplay = CurrentFrameDisplayMaker();
    // boost::bind copies the window, device and setup, so the factory does not depend on this
    // function's locals.
    auto surface = ProxySurface::Create(executor, device, monitorIndex,
                                        boost::bind(&OpenGLSurface::Create, window, device, setup));
    // Overwrites an entry left by a dead surface or by one with another device.
    Registry()[window] = ZL::InterfaceRef<IWeakReferenceCapable>(surface)->GetReferenceBroker();
    return surface;
}

ZL::InterfaceRef<ISurface> CreateSurfaceForWindow(HWND window, int monitorIndex,
                                                  const boost::shared_ptr<DK::Device>& device) {
    // Before the module lock, which work on the display thread may take;
    // the display thread itself never waits (nor asks for the executor,
    // whose lock a stop holds while it drains that thread).
    if (!IsOnDisplayThread()) WaitForDisplayWorkRoom(GetDisplayExecutor());
    if (!LockModuleForCreation()) return nullptr;
    const UnlockModuleOnExit unlock;
    ZL::InterfaceRef<ISurface> surface = RegisteredSurface(window);
    // A window asked for with another device gives up its old surface: its resources are released
    // even if a caller still holds it, and the reference is dropped so that the branch below makes
    // a replacement.
    if (surface && surface->GetDevice() != device) {
        ZL::InterfaceRef<ISurfacePrivate>(surface)->ReleaseResources();
        surface.reset();
    }
    if (surface) {
        // The monitorIndex argument plays no part for a reused surface.
        surface->UpdateWindow();
    } else if (const DisplayExecutorPtr executor = GetDisplayExecutor()) {
        surface = NewSurface(executor, window, monitorIndex, device);
    }
    // Takes the module lock again, which works because the mutex is recursive. The surface just
    // made survives, as the local reference keeps it alive.
    PruneSurfaceRegistry();
    return surface;
}

}  // namespace

void PruneSurfaceRegistry() {
    qrvcore::threads::ScopedLock guard(ModuleLock(), "LP::PruneSurfaceRegistry");
    auto& registry = Registry();
    for (auto entry = registry.begin(); entry != registry.end();) {
        if (LiveSurface(entry->second))
            ++entry;
        else
            entry = registry.erase(entry);
    }
}

void ReleaseRegisteredSurfaces() {
    qrvcore::threads::ScopedLock guard(ModuleLock(), "LP::ReleaseRegisteredSurfaces");
    for (const auto& entry : Registry()) {
        // The strong reference keeps the surface alive through the release call.
        if (const auto surface = LiveSurface(entry.second))
            ZL::InterfaceRef<ISurfacePrivate>(surface)->ReleaseResources();
    }
    Registry().clear();
}

ZL::InterfaceRef<ISurface> CreateLumenpane(HWND window,
                                           const boost::shared_ptr<DK::Device>& device) {
    return CreateSurfaceForWindow(window, kApplicationWindow, device);
}

ZL::InterfaceRef<ISurface> CreateFullScreenLumenpane(int monitorIndex,
                                                     const boost::shared_ptr<DK::Device>& device,
                                                     HWND& window) {
    // Set before the creation, so the caller gets the window even when the returned surface is
    // null.
    window = GetFullScreenWindow(monitorIndex);
    return CreateSurfaceForWindow(window, monitorIndex, device);
}

ZL::InterfaceRef<ISurface> CreateFullScreenLumenpane(int monitorIndex,
                                                     const boost::shared_ptr<DK::Device>& device) {
    HWND window = 0;
    return CreateFullScreenLumenpane(monitorIndex, device, window);
}

void SetFrameDisplayMaker(FrameDisplayMaker maker) {
    CurrentFrameDisplayMaker() = maker ? std::move(maker) : FrameDisplayMaker(&MakeFrameDisplay);
}

}  // namespace LP
