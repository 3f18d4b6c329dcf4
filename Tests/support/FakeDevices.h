// Devices and a device provider for tests of code that uses the device
// library. Install with ScopedDeviceProvider; DK::Initialize then finds
// exactly the devices given.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "DK/ComputeContext.h"
#include "DK/CudaDriverTable.h"
#include "DK/Device.h"
#include "DK/DeviceKit.h"
#include "DK/DeviceProvider.h"
#include "DK/MemoryManager.h"

namespace dktest {

// A discrete OpenCL GPU that meets every requirement.
inline DK::DeviceProperties OpenCLGPU(int indexInFramework = 0) {
    DK::DeviceProperties p;
    p.framework = DK::kDeviceFramework_OpenCL;
    p.vendor = DK::kDeviceVendor_AMD;
    p.platformVendor = DK::kDeviceVendor_AMD;
    p.name = "Test OpenCL GPU";
    p.computeCapability = 2.0;
    p.driverVersion = 3188.4;
    p.totalMemoryBytes = 8ull << 30;
    p.instructionWidth = 1;
    p.computeUnitCount = 32;
    p.maxImageWidth = 16384;
    p.maxImageHeight = 16384;
    p.supportsImages = true;
    p.indexInFramework = indexInFramework;
    p.isInitialized = true;
    return p;
}

// A CUDA GPU that meets every requirement.
inline DK::DeviceProperties CUDAGPU(int indexInFramework = 0) {
    DK::DeviceProperties p;
    p.framework = DK::kDeviceFramework_CUDA;
    p.vendor = DK::kDeviceVendor_NVIDIA;
    p.platformVendor = DK::kDeviceVendor_NVIDIA;
    p.name = "Test CUDA GPU";
    p.computeCapability = 8.6;
    p.driverVersion = 12.2;
    p.totalMemoryBytes = 12ull << 30;
    p.instructionWidth = 1;
    p.computeUnitCount = 28;
    p.indexInFramework = indexInFramework;
    p.isInitialized = true;
    return p;
}

// An OpenCL CPU device with the least that passes.
inline DK::DeviceProperties OpenCLCPU(int indexInFramework = 0) {
    DK::DeviceProperties p = OpenCLGPU(indexInFramework);
    p.isCPU = true;
    p.isIntegrated = true;
    p.name = "Test OpenCL CPU";
    p.computeCapability = 1.2;
    p.totalMemoryBytes = 512ull << 20;
    p.instructionWidth = 8;
    p.computeUnitCount = 1;
    return p;
}

inline boost::shared_ptr<DK::Device> MakeDevice(DK::DeviceProperties properties) {
    return boost::make_shared<DK::Device>(std::move(properties));
}

// A device of the CUDA framework whose compute context streams through
// cuda (which must outlive the device), whose staging memory is host
// memory allocated through cuda, whose device memory is memory's (may be
// null; must outlive the device) and whose FindModule answers one module
// for every name.
class FakeCudaDevice : public DK::Device {
public:
    FakeCudaDevice(DK::DeviceProperties properties, const DK::CudaDriverTable& cuda,
                   DK::MemoryManager* memory = nullptr)
        : DK::Device(std::move(properties)),
          mMemory(memory),
          mPinned(cuda, GetTotalMemoryBytes()),
          mCompute(DK::ComputeContext::CreateCuda(cuda)) {}

    void* FindModule(const std::string&) override { return &mModule; }
    DK::MemoryManager* GetMemoryManager() override { return mMemory; }
    DK::PinnedMemoryManager* GetPinnedMemoryManager() override { return &mPinned; }
    DK::ComputeContext* GetComputeContext() override { return mCompute.get(); }

private:
    int mModule = 0;
    DK::MemoryManager* mMemory;
    DK::PinnedMemoryManager mPinned;
    std::unique_ptr<DK::ComputeContext> mCompute;
};

class FakeDeviceProvider : public DK::DeviceProvider {
public:
    explicit FakeDeviceProvider(std::vector<boost::shared_ptr<DK::Device>> devices)
        : mDevices(std::move(devices)) {}

    std::vector<boost::shared_ptr<DK::Device>> FindDevices(
        const DK::FrameworkSelection& frameworks) override {
        ++mCalls;
        mLastSelection = frameworks;
        return mDevices;
    }

    int Calls() const { return mCalls; }
    const DK::FrameworkSelection& LastSelection() const { return mLastSelection; }

private:
    std::vector<boost::shared_ptr<DK::Device>> mDevices;
    int mCalls = 0;
    DK::FrameworkSelection mLastSelection;
};

// Installs a provider for its lifetime. On destruction every start left
// open is terminated and the system provider comes back.
class ScopedDeviceProvider {
public:
    explicit ScopedDeviceProvider(std::vector<boost::shared_ptr<DK::Device>> devices)
        : mProvider(boost::make_shared<FakeDeviceProvider>(std::move(devices))) {
        DK::SetDeviceProvider(mProvider);
    }
    ~ScopedDeviceProvider() {
        while (DK::GetStartCount() > 0) DK::Terminate();
        DK::SetDeviceProvider(nullptr);
    }
    ScopedDeviceProvider(const ScopedDeviceProvider&) = delete;
    ScopedDeviceProvider& operator=(const ScopedDeviceProvider&) = delete;

    const FakeDeviceProvider& Provider() const { return *mProvider; }

private:
    boost::shared_ptr<FakeDeviceProvider> mProvider;
};

}  // namespace dktest
