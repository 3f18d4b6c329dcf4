// The display's device programs: their registration with the device
// library, and the kernel caches that look kernels up once per device and
// module generation.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "DK/CLHandle.h"
#include "DK/Device.h"

namespace LP {

// Registers "DisplayConversions" and "TransparencyGrid" for the life of the
// library; the first call registers, later calls do nothing.
void RegisterDisplayPrograms();

// One kernel of one program, per device: 12 entries indexed by the
// device's index within its framework + 4 × framework.
class KernelCache {
public:
    KernelCache(std::string module, std::string kernel);

    // The kernel (cl_kernel on OpenCL, CUfunction on CUDA) for device,
    // fetched again when the device's module generation differs from the
    // entry's; null without a program or kernel, on other frameworks and
    // for devices beyond the table.
    void* Get(DK::Device& device);

private:
    struct Entry {
        std::uint64_t generation = 0;
        DK::CLHandle<cl_kernel> openCLKernel;
        void* cudaFunction = nullptr;
    };
    static constexpr int kDevicesPerFramework = 4;
    static constexpr int kFrameworks = 3;

    void* Fetch(DK::Device& device, Entry& entry);

    const std::string mModule;
    const std::string mKernel;
    std::array<Entry, kDevicesPerFramework * kFrameworks> mEntries;
};

}  // namespace LP
