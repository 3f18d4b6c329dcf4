// A stand-in for the CUDA driver library: it exports the driver's entry
// point names so the loader can resolve them. cuInit answers
// FAKE_CUDA_INIT_RESULT (0 when unset); cuDriverGetVersion reports
// FAKE_CUDA_DRIVER_VERSION (12000 when unset) and answers
// FAKE_CUDA_VERSION_RESULT. Build variants leave out cuDriverGetVersion
// (FAKE_CUDA_WITHOUT_DRIVER_VERSION) or cuLaunchKernel
// (FAKE_CUDA_WITHOUT_LAUNCH_KERNEL); the one named like the real driver
// (soname libcuda.so.1), once loaded, is what the loader's own dlopen finds.
#include <cstdlib>

// C linkage keeps the exported names unmangled, so a lookup by plain text such as "cuInit" finds
// them. The visibility attribute keeps them exported even when the library is built with hidden
// visibility by default.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Reads the environment on each call, so a test can change an answer after the library has been
// loaded. The fallback applies only to an unset variable: atoi turns empty or non-numeric text
// into 0.
int EnvironmentNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text ? std::atoi(text) : fallback;
}

// Starts as all ones so that a cuInit that was not called can be told from one called with flags
// 0. The value lives as long as the library stays loaded, and clearing the environment does not
// reset it.
unsigned int gLastInitFlags = 0xFFFFFFFFu;
// Runs on across tests that share one loaded library, so compare counts before and after a step
// rather than expecting a fixed total.
int gInitCalls = 0;

}  // namespace

// The variables have internal linkage and cannot be looked up by name, so a test reaches them
// through exported functions. The test must query the same library file the loader opened, as each
// build variant has its own copy.
FAKE_EXPORT unsigned int fakeCudaLastInitFlags() {
    return gLastInitFlags;
}

FAKE_EXPORT int fakeCudaInitCalls() {
    return gInitCalls;
}

// The flags and the count are recorded before the answer is chosen, so an init told to fail is
// recorded too.
FAKE_EXPORT unsigned int cuInit(unsigned int flags) {
    gLastInitFlags = flags;
    ++gInitCalls;
    return static_cast<unsigned int>(EnvironmentNumber("FAKE_CUDA_INIT_RESULT", 0));
}

#ifndef FAKE_CUDA_WITHOUT_DRIVER_VERSION
// The version is written even when the result is an error, so a caller has to go by the result and
// not by whether the number changed. The pointer is written through unchecked and must not be
// null.
FAKE_EXPORT unsigned int cuDriverGetVersion(int* driverVersion) {
    *driverVersion = EnvironmentNumber("FAKE_CUDA_DRIVER_VERSION", 12000);
    return static_cast<unsigned int>(EnvironmentNumber("FAKE_CUDA_VERSION_RESULT", 0));
}
#endif

#ifndef FAKE_CUDA_WITHOUT_LAUNCH_KERNEL
// Kept apart from the list below so that one build variant can drop it and leave the other names
// in place.
FAKE_EXPORT unsigned int cuLaunchKernel() {
    return 0;
}
#endif

// Entry points the loader only resolves; the tests never call them.
#define FAKE_ENTRY(name)              \
    FAKE_EXPORT unsigned int name() { \
        return 0;                     \
    }
// Defines two separate functions, the plain name and the one with _v2 pasted on. With both
// present, a loader that picks the wrong one gets a different address and the test notices,
// instead of merely finding nothing. A _v3 name needs a line of its own.
#define FAKE_ENTRY_WITH_V2(name) FAKE_ENTRY(name) FAKE_ENTRY(name##_v2)

// Each line expands to a whole function definition, so no semicolon follows. The empty parameter
// lists do not match the real driver's signatures, which is harmless while the functions are only
// looked up by name. Their bodies are identical but their addresses must stay distinct, since the
// tests tell symbols apart by address; a linker set to fold identical functions would defeat that.
// A name the loader requires must be added here, or loading stops at it with an error.
FAKE_ENTRY(cuDeviceGet)
FAKE_ENTRY(cuDeviceGetCount)
FAKE_ENTRY(cuDeviceGetName)
FAKE_ENTRY(cuDeviceComputeCapability)
FAKE_ENTRY(cuDeviceGetProperties)
FAKE_ENTRY(cuDeviceGetAttribute)
FAKE_ENTRY(cuDeviceGetByPCIBusId)
FAKE_ENTRY(cuDeviceGetPCIBusId)
FAKE_ENTRY_WITH_V2(cuCtxDestroy)
FAKE_ENTRY(cuCtxAttach)
FAKE_ENTRY(cuCtxDetach)
FAKE_ENTRY_WITH_V2(cuCtxPushCurrent)
FAKE_ENTRY_WITH_V2(cuCtxPopCurrent)
FAKE_ENTRY(cuCtxGetDevice)
FAKE_ENTRY(cuCtxSynchronize)
FAKE_ENTRY(cuCtxSetLimit)
FAKE_ENTRY(cuCtxGetLimit)
FAKE_ENTRY(cuCtxGetCacheConfig)
FAKE_ENTRY(cuCtxSetCacheConfig)
FAKE_ENTRY(cuCtxGetSharedMemConfig)
FAKE_ENTRY(cuCtxSetSharedMemConfig)
FAKE_ENTRY(cuCtxGetApiVersion)
FAKE_ENTRY(cuCtxSetCurrent)
FAKE_ENTRY(cuCtxGetCurrent)
FAKE_ENTRY_WITH_V2(cuGLCtxCreate)
FAKE_ENTRY(cuModuleLoad)
FAKE_ENTRY(cuModuleLoadData)
FAKE_ENTRY(cuModuleLoadDataEx)
FAKE_ENTRY(cuModuleLoadFatBinary)
FAKE_ENTRY(cuModuleUnload)
FAKE_ENTRY(cuModuleGetFunction)
FAKE_ENTRY(cuModuleGetTexRef)
FAKE_ENTRY(cuModuleGetSurfRef)
FAKE_ENTRY(cuMemFreeHost)
FAKE_ENTRY(cuMemHostAlloc)
FAKE_ENTRY(cuMemHostGetFlags)
FAKE_ENTRY(cuMemHostRegister)
FAKE_ENTRY(cuMemHostUnregister)
FAKE_ENTRY(cuMemcpy)
FAKE_ENTRY(cuMemcpyAsync)
FAKE_ENTRY(cuMemcpyPeer)
FAKE_ENTRY(cuMemcpyDtoDAsync)
FAKE_ENTRY(cuFuncSetBlockShape)
FAKE_ENTRY(cuFuncSetSharedSize)
FAKE_ENTRY(cuFuncGetAttribute)
FAKE_ENTRY(cuFuncSetCacheConfig)
FAKE_ENTRY(cuFuncSetSharedMemConfig)
FAKE_ENTRY(cuArrayDestroy)
FAKE_ENTRY(cuMipmappedArrayCreate)
FAKE_ENTRY(cuMipmappedArrayDestroy)
FAKE_ENTRY(cuMipmappedArrayGetLevel)
FAKE_ENTRY(cuTexRefCreate)
FAKE_ENTRY(cuTexRefDestroy)
FAKE_ENTRY(cuTexRefSetArray)
FAKE_ENTRY(cuTexRefSetFormat)
FAKE_ENTRY(cuTexRefSetAddressMode)
FAKE_ENTRY(cuTexRefSetFilterMode)
FAKE_ENTRY(cuTexRefSetFlags)
FAKE_ENTRY(cuTexRefGetArray)
FAKE_ENTRY(cuTexRefGetAddressMode)
FAKE_ENTRY(cuTexRefGetFilterMode)
FAKE_ENTRY(cuTexRefGetFormat)
FAKE_ENTRY(cuTexRefGetFlags)
FAKE_ENTRY_WITH_V2(cuTexRefSetAddress)
FAKE_ENTRY_WITH_V2(cuTexRefGetAddress)
FAKE_ENTRY_WITH_V2(cuTexRefSetAddress2D)
FAKE_ENTRY(cuTexRefSetAddress2D_v3)
FAKE_ENTRY(cuSurfRefSetArray)
FAKE_ENTRY(cuSurfRefGetArray)
FAKE_ENTRY(cuParamSetSize)
FAKE_ENTRY(cuParamSeti)
FAKE_ENTRY(cuParamSetf)
FAKE_ENTRY(cuParamSetv)
FAKE_ENTRY(cuParamSetTexRef)
FAKE_ENTRY(cuLaunch)
FAKE_ENTRY(cuLaunchGrid)
FAKE_ENTRY(cuLaunchGridAsync)
FAKE_ENTRY(cuEventCreate)
FAKE_ENTRY(cuEventRecord)
FAKE_ENTRY(cuEventQuery)
FAKE_ENTRY(cuEventSynchronize)
FAKE_ENTRY_WITH_V2(cuEventDestroy)
FAKE_ENTRY(cuEventElapsedTime)
FAKE_ENTRY(cuStreamCreate)
FAKE_ENTRY(cuStreamWaitEvent)
FAKE_ENTRY(cuStreamAddCallback)
FAKE_ENTRY(cuStreamQuery)
FAKE_ENTRY(cuStreamSynchronize)
FAKE_ENTRY_WITH_V2(cuStreamDestroy)
FAKE_ENTRY(cuIpcGetEventHandle)
FAKE_ENTRY(cuIpcOpenEventHandle)
FAKE_ENTRY(cuIpcGetMemHandle)
FAKE_ENTRY(cuIpcOpenMemHandle)
FAKE_ENTRY(cuIpcCloseMemHandle)
FAKE_ENTRY(cuGraphicsGLRegisterBuffer)
FAKE_ENTRY(cuGraphicsGLRegisterImage)
FAKE_ENTRY(cuGraphicsUnregisterResource)
FAKE_ENTRY(cuGraphicsSubResourceGetMappedArray)
FAKE_ENTRY_WITH_V2(cuGraphicsResourceGetMappedPointer)
FAKE_ENTRY(cuGraphicsResourceSetMapFlags)
FAKE_ENTRY(cuGraphicsMapResources)
FAKE_ENTRY(cuGraphicsUnmapResources)
FAKE_ENTRY(cuGetExportTable)

// The memory group, under its plain and "_v2" names.
FAKE_ENTRY_WITH_V2(cuDeviceTotalMem)
FAKE_ENTRY_WITH_V2(cuCtxCreate)
FAKE_ENTRY_WITH_V2(cuModuleGetGlobal)
FAKE_ENTRY_WITH_V2(cuMemGetInfo)
FAKE_ENTRY_WITH_V2(cuMemAlloc)
FAKE_ENTRY_WITH_V2(cuMemAllocPitch)
FAKE_ENTRY_WITH_V2(cuMemFree)
FAKE_ENTRY_WITH_V2(cuMemGetAddressRange)
FAKE_ENTRY_WITH_V2(cuMemAllocHost)
FAKE_ENTRY_WITH_V2(cuMemHostGetDevicePointer)
FAKE_ENTRY_WITH_V2(cuMemcpyHtoD)
FAKE_ENTRY_WITH_V2(cuMemcpyDtoH)
FAKE_ENTRY_WITH_V2(cuMemcpyDtoD)
FAKE_ENTRY_WITH_V2(cuMemcpyDtoA)
FAKE_ENTRY_WITH_V2(cuMemcpyAtoD)
FAKE_ENTRY_WITH_V2(cuMemcpyHtoA)
FAKE_ENTRY_WITH_V2(cuMemcpyAtoH)
FAKE_ENTRY_WITH_V2(cuMemcpyAtoA)
FAKE_ENTRY_WITH_V2(cuMemcpy2D)
FAKE_ENTRY_WITH_V2(cuMemcpy2DUnaligned)
FAKE_ENTRY_WITH_V2(cuMemcpy3D)
FAKE_ENTRY_WITH_V2(cuMemcpyHtoDAsync)
FAKE_ENTRY_WITH_V2(cuMemcpyDtoHAsync)
FAKE_ENTRY_WITH_V2(cuMemcpyHtoAAsync)
FAKE_ENTRY_WITH_V2(cuMemcpyAtoHAsync)
FAKE_ENTRY_WITH_V2(cuMemcpy2DAsync)
FAKE_ENTRY_WITH_V2(cuMemcpy3DAsync)
FAKE_ENTRY_WITH_V2(cuMemsetD8)
FAKE_ENTRY_WITH_V2(cuMemsetD16)
FAKE_ENTRY_WITH_V2(cuMemsetD32)
FAKE_ENTRY_WITH_V2(cuMemsetD2D8)
FAKE_ENTRY_WITH_V2(cuMemsetD2D16)
FAKE_ENTRY_WITH_V2(cuMemsetD2D32)
FAKE_ENTRY_WITH_V2(cuArrayCreate)
FAKE_ENTRY_WITH_V2(cuArrayGetDescriptor)
FAKE_ENTRY_WITH_V2(cuArray3DCreate)
FAKE_ENTRY_WITH_V2(cuArray3DGetDescriptor)
