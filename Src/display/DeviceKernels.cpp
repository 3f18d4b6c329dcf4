// Implements the registration of the display's device programs and the
// kernel caches.
#include "display/DeviceKernels.h"

#include "DK/OpenCLLibrary.h"
#include "DK/OpenCLModuleLoader.h"
#include "display/CudaDisplayDriver.h"
#include "kernels/DisplayConversions.h"
#include "kernels/TransparencyGrid.h"

namespace LP {

namespace {

// Registers two kernel programs with the device library and finds single kernels in them, one
// result per device. Get makes sure the programs are registered, compares the device's module
// generation with the entry's and calls Fetch only when they differ. Get and Fetch change the
// shared entries without taking a lock.
void AddProgram(DK::OpenCLModuleSources& sources, const char* name,
                const std::vector<const char*>& pieces) {
    sources.AddKernel(name);
    for (const char* piece : pieces) sources.AddKernelString(piece);
}

void AddDisplayPrograms(DK::OpenCLModuleSources& sources) {
    AddProgram(sources, kernels::kDisplayConversionsName, kernels::DisplayConversionsSource());
    AddProgram(sources, kernels::kTransparencyGridName, kernels::TransparencyGridSource());
}

}  // namespace

void RegisterDisplayPrograms() {
    static const DK::OpenCLModuleLoader loader(AddDisplayPrograms);
}

KernelCache::KernelCache(std::string module, std::string kernel)
    : mModule(std::move(module)), mKernel(std::move(kernel)) {}

void* KernelCache::Get(DK::Device& device) {
    const int index = device.GetIndexInFramework();
    const int framework = device.GetFramework();
    // The check keeps the flat index inside the table: device 1 of framework 2 uses entry 1 + 4 ×
    // 2 = 9.
    if (index < 0 || index >= kDevicesPerFramework || framework < 0 || framework >= kFrameworks)
        return nullptr;
    Entry& entry = mEntries[index + kDevicesPerFramework * framework];
    // Registering the programs changes the generation: it goes first, so
    // the entry stores the generation its kernel belongs to.
    RegisterDisplayPrograms();
    const std::uint64_t generation = device.GetModuleGeneration();
    if (entry.generation != generation) {
        // Stored before Fetch runs, so a failed lookup is remembered as null and not repeated
        // until the generation changes.
        entry.generation = generation;
        // Both handles belong to the previous module; clearing them makes a failed Fetch yield
        // null instead of a stale kernel.
        entry.openCLKernel.Reset();
        entry.cudaFunction = nullptr;
        Fetch(device, entry);
    }
    return entry.openCLKernel ? static_cast<void*>(entry.openCLKernel.Get()) : entry.cudaFunction;
}

void* KernelCache::Fetch(DK::Device& device, Entry& entry) {
    void* module = device.FindModule(mModule);
    if (!module) return nullptr;
    if (device.GetFramework() == DK::kDeviceFramework_OpenCL) {
        const DK::OpenCLFunctions* cl = DK::LoadOpenCL();
        if (!cl) return nullptr;
        cl_int error = CL_SUCCESS;
        cl_kernel kernel =
            cl->CreateKernel(static_cast<cl_program>(module), mKernel.c_str(), &error);
        // A failed creation is stored as an empty handle; otherwise the handle takes the kernel
        // together with the function that releases it.
        entry.openCLKernel =
            DK::CLHandle<cl_kernel>(error == CL_SUCCESS ? kernel : nullptr, cl->ReleaseKernel);
        return entry.openCLKernel.Get();
    }
    if (device.GetFramework() == DK::kDeviceFramework_CUDA) {
        // A CUDA function belongs to its module, so the entry keeps a plain pointer and releases
        // nothing.
        const DK::CudaDriverTable& cuda = DisplayCudaDriver();
        DK::CUfunction function = nullptr;
        if (cuda.cuModuleGetFunction &&
            cuda.cuModuleGetFunction(&function, static_cast<DK::CUmodule>(module),
                                     mKernel.c_str()) == 0)
            entry.cudaFunction = function;
        return entry.cudaFunction;
    }
    return nullptr;
}

}  // namespace LP
