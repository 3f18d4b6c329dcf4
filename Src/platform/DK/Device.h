// A GPU (or CPU) compute device of one framework.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "DK/DeviceTypes.h"
#include "DK/ExclusiveAccess.h"
#include "qrvcore/threads/Executor.h"

namespace DK {

class ComputeContext;
class MemoryManager;
class PinnedMemoryManager;

class Device {
public:
    explicit Device(DeviceProperties properties);
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const DeviceProperties& GetProperties() const { return mProperties; }
    DeviceFramework GetFramework() const { return mProperties.framework; }
    bool IsCPU() const { return mProperties.isCPU; }
    DeviceVendor GetVendor() const { return mProperties.vendor; }
    DeviceVendor GetPlatformVendor() const { return mProperties.platformVendor; }
    const std::string& GetName() const { return mProperties.name; }
    double GetComputeCapability() const { return mProperties.computeCapability; }
    double GetDriverVersion() const { return mProperties.driverVersion; }
    std::uint64_t GetTotalMemoryBytes() const { return mProperties.totalMemoryBytes; }
    std::int32_t GetInstructionWidth() const { return mProperties.instructionWidth; }
    std::int32_t GetComputeUnitCount() const { return mProperties.computeUnitCount; }
    std::int32_t GetMaxImageWidth() const { return mProperties.maxImageWidth; }
    std::int32_t GetMaxImageHeight() const { return mProperties.maxImageHeight; }
    bool SupportsImages() const { return mProperties.supportsImages; }
    bool IsIntegrated() const { return mProperties.isIntegrated; }
    bool SupportsOpenGLSharing() const { return mProperties.supportsOpenGLSharing; }
    std::int32_t GetIndexInFramework() const { return mProperties.indexInFramework; }
    bool IsInitialized() const { return mProperties.isInitialized; }
    const ExtensionSet& GetOpenCLExtensions() const { return mProperties.openCLExtensions; }

    // The framework's context (cl_context for OpenCL); null when none.
    virtual void* GetContextHandle() const;

    // The built program of that name (cl_program for OpenCL) for the
    // current module generation (OpenCLModuleLoader.h); null when no loader
    // adds it, it does not build, or the device runs no programs.
    virtual void* FindModule(const std::string& name);
    // The module generation FindModule answers for now. It changes when
    // the registered programs change and differs between devices, so what
    // a caller looked up in one generation belongs to this device.
    std::uint64_t GetModuleGeneration() const;
    // The device's memory, staging memory and queue; null when the device
    // has no compute context.
    virtual MemoryManager* GetMemoryManager() { return nullptr; }
    virtual PinnedMemoryManager* GetPinnedMemoryManager() { return nullptr; }
    virtual ComputeContext* GetComputeContext() { return nullptr; }
    // The hidden OpenGL drawable (an X drawable) and context (a GLXContext)
    // that surfaces' contexts share objects with; 0 and null when the device
    // has none. Read them under the exclusive access; they stay valid until
    // ReleaseOffscreenOpenGLContext.
    virtual unsigned long GetOffscreenOpenGLDeviceHandle() const { return 0; }
    virtual void* GetOffscreenOpenGLContextHandle() const { return nullptr; }
    // Destroys the offscreen context for good (the device library's last
    // stop calls it, before the X connection closes); the handles are 0 and
    // null afterwards. The context must not be current on another thread.
    virtual void ReleaseOffscreenOpenGLContext() {}

    // Brackets all display work on the device. Strictly paired; the holding
    // thread may take it again.
    void AcquireExclusiveAccess() { mAccess.Acquire(); }
    void ReleaseExclusiveAccess() { mAccess.Release(); }
    bool HoldsExclusiveAccess() const { return mAccess.IsHeldByCurrentThread(); }

    // The executor that runs display work for this device.
    void SetExecutor(qrvcore::threads::AsyncThreadedExecutorPtr executor);
    qrvcore::threads::AsyncThreadedExecutorPtr GetExecutor() const;

private:
    const DeviceProperties mProperties;
    // Unique among the process's devices.
    const std::uint64_t mSerial;
    ExclusiveAccess mAccess;
    mutable std::mutex mExecutorMutex;
    qrvcore::threads::AsyncThreadedExecutorPtr mExecutor;
};

// Holds a device's exclusive access for the life of the scope.
class ScopedExclusiveAccess {
public:
    explicit ScopedExclusiveAccess(Device& device) : mDevice(device) {
        mDevice.AcquireExclusiveAccess();
    }
    ~ScopedExclusiveAccess() { mDevice.ReleaseExclusiveAccess(); }
    ScopedExclusiveAccess(const ScopedExclusiveAccess&) = delete;
    ScopedExclusiveAccess& operator=(const ScopedExclusiveAccess&) = delete;

private:
    Device& mDevice;
};

}  // namespace DK
