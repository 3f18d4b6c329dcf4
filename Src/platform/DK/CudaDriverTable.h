// The CUDA driver API entry points, resolved at run time from the driver
// library. The types and signatures are those the driver API publishes for
// API version 3.2 and later: a slot named after a base function holds the
// versioned entry point ("_v2", "_v3") when the loader chose one.
#pragma once

#include <cstddef>

namespace DK {

using CUresult = unsigned int;
using CUdevice = int;
using CUdeviceptr = unsigned long long;

using CUcontext = struct CUctx_st*;
using CUmodule = struct CUmod_st*;
using CUfunction = struct CUfunc_st*;
using CUarray = struct CUarray_st*;
using CUmipmappedArray = struct CUmipmappedArray_st*;
using CUtexref = struct CUtexref_st*;
using CUsurfref = struct CUsurfref_st*;
using CUevent = struct CUevent_st*;
using CUstream = struct CUstream_st*;
using CUgraphicsResource = struct CUgraphicsResource_st*;

// Enumerations of the driver API, passed as their int values.
using CUdevice_attribute = int;
using CUlimit = int;
using CUfunc_cache = int;
using CUsharedconfig = int;
using CUfunction_attribute = int;
using CUarray_format = int;
using CUaddress_mode = int;
using CUfilter_mode = int;
using CUjit_option = int;

// Descriptors the library never fills itself.
struct CUDA_MEMCPY2D;
// These stay incomplete types: the table passes them by pointer only, which needs no definition.
struct CUDA_MEMCPY3D;
struct CUDA_ARRAY_DESCRIPTOR;
struct CUDA_ARRAY3D_DESCRIPTOR;

// Sixteen raw bytes that name an export table; cuGetExportTable takes it by pointer.
struct CUuuid {
    char bytes[16];
};

// An opaque token that can be sent to another process as plain bytes. cuIpcOpenEventHandle takes
// it by value, so its size is part of the calling convention and must not change.
struct CUipcEventHandle {
    char reserved[64];
};

// Has the same layout as the event handle but is a separate type, so the compiler rejects one
// passed for the other.
struct CUipcMemHandle {
    char reserved[64];
};

// Filled in by the driver through cuDeviceGetProperties, so order, types and size must match the
// driver's own struct: 1 + 3 + 3 + 7 = 14 ints, 56 bytes with 4-byte ints. A field added or moved
// here would misread the rest.
struct CUdevprop {
    int maxThreadsPerBlock;
    int maxThreadsDim[3];
    int maxGridSize[3];
    int sharedMemPerBlock;
    int totalConstantMemory;
    int SIMDWidth;
    int memPitch;
    int regsPerBlock;
    // In kilohertz.
    int clockRate;
    int textureAlign;
};

using CUstreamCallback = void (*)(CUstream stream, CUresult status, void* userData);

// Success is the only zero result, so any other value means the call did not simply succeed.
constexpr CUresult kCudaSuccess = 0;
constexpr CUresult kCudaErrorOutOfMemory = 2;
constexpr CUresult kCudaErrorNoDevice = 100;
// Also returned by ComputeContext itself when a needed slot is null or the context is an OpenCL
// one, so it does not prove that the driver was called.
constexpr CUresult kCudaErrorUnknown = 999;

// One pointer per entry point, null until resolved.
struct CudaDriverTable {
    // Has to succeed before devices, contexts or memory are used; flags must be 0.
    CUresult (*cuInit)(unsigned int flags) = nullptr;
    // May be called before cuInit. The number is major × 1000 + minor × 10, so 3.2 is reported as
    // 3020.
    CUresult (*cuDriverGetVersion)(int* driverVersion) = nullptr;

    // Devices.
    CUresult (*cuDeviceGet)(CUdevice* device, int ordinal) = nullptr;
    // Valid ordinals for cuDeviceGet run from 0 to count - 1.
    CUresult (*cuDeviceGetCount)(int* count) = nullptr;
    // length is the size of the buffer and includes the terminating null.
    CUresult (*cuDeviceGetName)(char* name, int length, CUdevice device) = nullptr;
    CUresult (*cuDeviceComputeCapability)(int* major, int* minor, CUdevice device) = nullptr;
    CUresult (*cuDeviceGetProperties)(CUdevprop* properties, CUdevice device) = nullptr;
    CUresult (*cuDeviceGetAttribute)(int* value, CUdevice_attribute attribute,
                                     CUdevice device) = nullptr;
    // Writes a std::size_t, the wide form of the versioned entry point; an entry point that writes
    // 32 bits would leave the upper half of the value unset.
    CUresult (*cuDeviceTotalMem)(std::size_t* bytes, CUdevice device) = nullptr;
    CUresult (*cuDeviceGetByPCIBusId)(CUdevice* device, const char* pciBusId) = nullptr;
    // The reverse of cuDeviceGetByPCIBusId. The text names the same physical device in every
    // process, whereas ordinals may differ between them.
    CUresult (*cuDeviceGetPCIBusId)(char* pciBusId, int length, CUdevice device) = nullptr;

    // Contexts.
    CUresult (*cuCtxCreate)(CUcontext* context, unsigned int flags, CUdevice device) = nullptr;
    // Memory, modules and streams made in the context go with it, so their handles must not be
    // used afterwards.
    CUresult (*cuCtxDestroy)(CUcontext context) = nullptr;
    // Attach and detach work on a usage count: each successful attach needs its own detach.
    CUresult (*cuCtxAttach)(CUcontext* context, unsigned int flags) = nullptr;
    CUresult (*cuCtxDetach)(CUcontext context) = nullptr;
    // Each thread has its own stack of contexts. A push has to be matched by a pop on the same
    // thread, or later calls there run in the wrong context.
    CUresult (*cuCtxPushCurrent)(CUcontext context) = nullptr;
    CUresult (*cuCtxPopCurrent)(CUcontext* context) = nullptr;
    // Replaces the top of the calling thread's stack instead of adding to it; a null context
    // removes the top entry.
    CUresult (*cuCtxSetCurrent)(CUcontext context) = nullptr;
    CUresult (*cuCtxGetCurrent)(CUcontext* context) = nullptr;
    CUresult (*cuCtxGetDevice)(CUdevice* device) = nullptr;
    // Takes no context: it waits for all work of the context current on the calling thread, not
    // just for one stream.
    CUresult (*cuCtxSynchronize)() = nullptr;
    CUresult (*cuCtxSetLimit)(CUlimit limit, std::size_t value) = nullptr;
    CUresult (*cuCtxGetLimit)(std::size_t* value, CUlimit limit) = nullptr;
    CUresult (*cuCtxGetCacheConfig)(CUfunc_cache* config) = nullptr;
    CUresult (*cuCtxSetCacheConfig)(CUfunc_cache config) = nullptr;
    CUresult (*cuCtxGetSharedMemConfig)(CUsharedconfig* config) = nullptr;
    CUresult (*cuCtxSetSharedMemConfig)(CUsharedconfig config) = nullptr;
    CUresult (*cuCtxGetApiVersion)(CUcontext context, unsigned int* version) = nullptr;
    // Makes a context that can share objects with OpenGL, so an OpenGL context must be current on
    // the calling thread.
    CUresult (*cuGLCtxCreate)(CUcontext* context, unsigned int flags, CUdevice device) = nullptr;

    // Modules and functions.
    CUresult (*cuModuleLoad)(CUmodule* module, const char* fileName) = nullptr;
    // The image carries no length. It is a binary with its own header or PTX text, and the text
    // must end in a null.
    CUresult (*cuModuleLoadData)(CUmodule* module, const void* image) = nullptr;
    // options and optionValues are parallel arrays of optionCount entries. Small values are stored
    // in the void* itself rather than pointed to.
    CUresult (*cuModuleLoadDataEx)(CUmodule* module, const void* image, unsigned int optionCount,
                                   CUjit_option* options, void** optionValues) = nullptr;
    CUresult (*cuModuleLoadFatBinary)(CUmodule* module, const void* fatBinary) = nullptr;
    // Functions, globals and references obtained from the module become invalid with it.
    CUresult (*cuModuleUnload)(CUmodule module) = nullptr;
    // Looks up the name as compiled, so a C++ kernel not declared extern "C" is found only by its
    // mangled name.
    CUresult (*cuModuleGetFunction)(CUfunction* function, CUmodule module,
                                    const char* name) = nullptr;
    // Either output may be null when only the other is wanted.
    CUresult (*cuModuleGetGlobal)(CUdeviceptr* address, std::size_t* bytes, CUmodule module,
                                  const char* name) = nullptr;
    CUresult (*cuModuleGetTexRef)(CUtexref* texRef, CUmodule module, const char* name) = nullptr;
    CUresult (*cuModuleGetSurfRef)(CUsurfref* surfRef, CUmodule module, const char* name) = nullptr;
    // The shape stays with the function until it is set again, and it applies to cuLaunch,
    // cuLaunchGrid and cuLaunchGridAsync. Threads sharing a function must not interleave the
    // setting and the launch.
    CUresult (*cuFuncSetBlockShape)(CUfunction function, int x, int y, int z) = nullptr;
    CUresult (*cuFuncSetSharedSize)(CUfunction function, unsigned int bytes) = nullptr;
    CUresult (*cuFuncGetAttribute)(int* value, CUfunction_attribute attribute,
                                   CUfunction function) = nullptr;
    CUresult (*cuFuncSetCacheConfig)(CUfunction function, CUfunc_cache config) = nullptr;
    CUresult (*cuFuncSetSharedMemConfig)(CUfunction function, CUsharedconfig config) = nullptr;

    // Memory.
    CUresult (*cuMemGetInfo)(std::size_t* freeBytes, std::size_t* totalBytes) = nullptr;
    // The address is an integer in device memory, not a pointer the host can dereference in
    // general.
    CUresult (*cuMemAlloc)(CUdeviceptr* address, std::size_t bytes) = nullptr;
    // The driver picks the pitch, which may exceed widthInBytes. Row y starts at address + y *
    // pitch, so stepping by the width would drift into the padding.
    CUresult (*cuMemAllocPitch)(CUdeviceptr* address, std::size_t* pitch, std::size_t widthInBytes,
                                std::size_t height, unsigned int elementSizeBytes) = nullptr;
    // Takes the address an allocation returned, not one inside it.
    CUresult (*cuMemFree)(CUdeviceptr address) = nullptr;
    // Finds the allocation that contains address, which may point into its middle.
    CUresult (*cuMemGetAddressRange)(CUdeviceptr* base, std::size_t* size,
                                     CUdeviceptr address) = nullptr;
    // Page-locked memory: it goes back through cuMemFreeHost, never through free or delete.
    CUresult (*cuMemAllocHost)(void** host, std::size_t bytes) = nullptr;
    CUresult (*cuMemFreeHost)(void* host) = nullptr;
    CUresult (*cuMemHostAlloc)(void** host, std::size_t bytes, unsigned int flags) = nullptr;
    CUresult (*cuMemHostGetDevicePointer)(CUdeviceptr* address, void* host,
                                          unsigned int flags) = nullptr;
    CUresult (*cuMemHostGetFlags)(unsigned int* flags, void* host) = nullptr;
    // Page-locks memory the caller already owns. It must be unregistered before the caller frees
    // it.
    CUresult (*cuMemHostRegister)(void* host, std::size_t bytes, unsigned int flags) = nullptr;
    // Takes the same base pointer that was registered.
    CUresult (*cuMemHostUnregister)(void* host) = nullptr;
    // Nothing in the call says which side is host or device; the driver tells from the addresses,
    // which relies on unified addressing.
    CUresult (*cuMemcpy)(CUdeviceptr destination, CUdeviceptr source, std::size_t bytes) = nullptr;
    CUresult (*cuMemcpyAsync)(CUdeviceptr destination, CUdeviceptr source, std::size_t bytes,
                              CUstream stream) = nullptr;
    // Each address is paired with its own context, as the two may belong to different devices.
    CUresult (*cuMemcpyPeer)(CUdeviceptr destination, CUcontext destinationContext,
                             CUdeviceptr source, CUcontext sourceContext,
                             std::size_t bytes) = nullptr;
    // In these names H is host memory, D device memory and A a CUDA array, written source first,
    // while the parameters put the destination first. HtoD therefore takes (device, host).
    CUresult (*cuMemcpyHtoD)(CUdeviceptr destination, const void* source,
                             std::size_t bytes) = nullptr;
    CUresult (*cuMemcpyDtoH)(void* destination, CUdeviceptr source, std::size_t bytes) = nullptr;
    CUresult (*cuMemcpyDtoD)(CUdeviceptr destination, CUdeviceptr source,
                             std::size_t bytes) = nullptr;
    // Offsets into arrays are in bytes, not elements, here and in the other array copies.
    CUresult (*cuMemcpyDtoA)(CUarray destination, std::size_t destinationOffset, CUdeviceptr source,
                             std::size_t bytes) = nullptr;
    CUresult (*cuMemcpyAtoD)(CUdeviceptr destination, CUarray source, std::size_t sourceOffset,
                             std::size_t bytes) = nullptr;
    CUresult (*cuMemcpyHtoA)(CUarray destination, std::size_t destinationOffset, const void* source,
                             std::size_t bytes) = nullptr;
    CUresult (*cuMemcpyAtoH)(void* destination, CUarray source, std::size_t sourceOffset,
                             std::size_t bytes) = nullptr;
    CUresult (*cuMemcpyAtoA)(CUarray destination, std::size_t destinationOffset, CUarray source,
                             std::size_t sourceOffset, std::size_t bytes) = nullptr;
    CUresult (*cuMemcpy2D)(const CUDA_MEMCPY2D* copy) = nullptr;
    // Accepts pitches that cuMemcpy2D may refuse, possibly at a lower speed.
    CUresult (*cuMemcpy2DUnaligned)(const CUDA_MEMCPY2D* copy) = nullptr;
    CUresult (*cuMemcpy3D)(const CUDA_MEMCPY3D* copy) = nullptr;
    // The source has to stay valid and unchanged until the stream has passed the copy.
    CUresult (*cuMemcpyHtoDAsync)(CUdeviceptr destination, const void* source, std::size_t bytes,
                                  CUstream stream) = nullptr;
    // The slot CopyCudaDeviceToHost calls. The order is destination, source, the reverse of that
    // method's parameters.
    CUresult (*cuMemcpyDtoHAsync)(void* destination, CUdeviceptr source, std::size_t bytes,
                                  CUstream stream) = nullptr;
    CUresult (*cuMemcpyDtoDAsync)(CUdeviceptr destination, CUdeviceptr source, std::size_t bytes,
                                  CUstream stream) = nullptr;
    CUresult (*cuMemcpyHtoAAsync)(CUarray destination, std::size_t destinationOffset,
                                  const void* source, std::size_t bytes, CUstream stream) = nullptr;
    CUresult (*cuMemcpyAtoHAsync)(void* destination, CUarray source, std::size_t sourceOffset,
                                  std::size_t bytes, CUstream stream) = nullptr;
    CUresult (*cuMemcpy2DAsync)(const CUDA_MEMCPY2D* copy, CUstream stream) = nullptr;
    CUresult (*cuMemcpy3DAsync)(const CUDA_MEMCPY3D* copy, CUstream stream) = nullptr;
    // For the whole memset family count and width are in elements of the named bit size, not in
    // bytes.
    CUresult (*cuMemsetD8)(CUdeviceptr destination, unsigned char value,
                           std::size_t count) = nullptr;
    CUresult (*cuMemsetD16)(CUdeviceptr destination, unsigned short value,
                            std::size_t count) = nullptr;
    // A count of 1024 fills 4096 bytes; the destination must be aligned to 4.
    CUresult (*cuMemsetD32)(CUdeviceptr destination, unsigned int value,
                            std::size_t count) = nullptr;
    CUresult (*cuMemsetD2D8)(CUdeviceptr destination, std::size_t pitch, unsigned char value,
                             std::size_t width, std::size_t height) = nullptr;
    CUresult (*cuMemsetD2D16)(CUdeviceptr destination, std::size_t pitch, unsigned short value,
                              std::size_t width, std::size_t height) = nullptr;
    // Mixes units: pitch is in bytes and width in elements. A width of 256 writes 1024 bytes per
    // row, so rows need a pitch of at least 1024.
    CUresult (*cuMemsetD2D32)(CUdeviceptr destination, std::size_t pitch, unsigned int value,
                              std::size_t width, std::size_t height) = nullptr;

    // Arrays.
    CUresult (*cuArrayCreate)(CUarray* array, const CUDA_ARRAY_DESCRIPTOR* descriptor) = nullptr;
    CUresult (*cuArrayGetDescriptor)(CUDA_ARRAY_DESCRIPTOR* descriptor, CUarray array) = nullptr;
    CUresult (*cuArray3DCreate)(CUarray* array,
                                const CUDA_ARRAY3D_DESCRIPTOR* descriptor) = nullptr;
    CUresult (*cuArray3DGetDescriptor)(CUDA_ARRAY3D_DESCRIPTOR* descriptor,
                                       CUarray array) = nullptr;
    // An array still bound to a texture or surface reference must not be read through it after
    // this.
    CUresult (*cuArrayDestroy)(CUarray array) = nullptr;
    CUresult (*cuMipmappedArrayCreate)(CUmipmappedArray* array,
                                       const CUDA_ARRAY3D_DESCRIPTOR* descriptor,
                                       unsigned int levelCount) = nullptr;
    CUresult (*cuMipmappedArrayDestroy)(CUmipmappedArray array) = nullptr;
    // The level belongs to the mipmapped array and is not destroyed on its own. Index 0 is the
    // finest level, and the index must be below the number of levels.
    CUresult (*cuMipmappedArrayGetLevel)(CUarray* level, CUmipmappedArray array,
                                         unsigned int index) = nullptr;

    // Texture and surface references.
    CUresult (*cuTexRefCreate)(CUtexref* texRef) = nullptr;
    CUresult (*cuTexRefDestroy)(CUtexref texRef) = nullptr;
    CUresult (*cuTexRefSetArray)(CUtexref texRef, CUarray array, unsigned int flags) = nullptr;
    // The hardware needs aligned addresses, so the driver may bind a lower one and report the
    // difference in byteOffset; fetches have to add it.
    CUresult (*cuTexRefSetAddress)(std::size_t* byteOffset, CUtexref texRef, CUdeviceptr address,
                                   std::size_t bytes) = nullptr;
    CUresult (*cuTexRefSetAddress2D)(CUtexref texRef, const CUDA_ARRAY_DESCRIPTOR* descriptor,
                                     CUdeviceptr address, std::size_t pitch) = nullptr;
    // packedComponents is the number of channels per texel.
    CUresult (*cuTexRefSetFormat)(CUtexref texRef, CUarray_format format,
                                  int packedComponents) = nullptr;
    // dimension is an index: 0 for x, 1 for y, 2 for z. Each is set by its own call.
    CUresult (*cuTexRefSetAddressMode)(CUtexref texRef, int dimension,
                                       CUaddress_mode mode) = nullptr;
    CUresult (*cuTexRefSetFilterMode)(CUtexref texRef, CUfilter_mode mode) = nullptr;
    CUresult (*cuTexRefSetFlags)(CUtexref texRef, unsigned int flags) = nullptr;
    CUresult (*cuTexRefGetAddress)(CUdeviceptr* address, CUtexref texRef) = nullptr;
    CUresult (*cuTexRefGetArray)(CUarray* array, CUtexref texRef) = nullptr;
    CUresult (*cuTexRefGetAddressMode)(CUaddress_mode* mode, CUtexref texRef,
                                       int dimension) = nullptr;
    CUresult (*cuTexRefGetFilterMode)(CUfilter_mode* mode, CUtexref texRef) = nullptr;
    CUresult (*cuTexRefGetFormat)(CUarray_format* format, int* channelCount,
                                  CUtexref texRef) = nullptr;
    CUresult (*cuTexRefGetFlags)(unsigned int* flags, CUtexref texRef) = nullptr;
    CUresult (*cuSurfRefSetArray)(CUsurfref surfRef, CUarray array, unsigned int flags) = nullptr;
    CUresult (*cuSurfRefGetArray)(CUarray* array, CUsurfref surfRef) = nullptr;

    // Kernel parameters and launches.
    CUresult (*cuParamSetSize)(CUfunction function, unsigned int bytes) = nullptr;
    // Offsets are in bytes and must respect each parameter's alignment. A device pointer at 0
    // followed by two ints puts them at 8 and 12, and cuParamSetSize then gets 16.
    CUresult (*cuParamSeti)(CUfunction function, int offset, unsigned int value) = nullptr;
    CUresult (*cuParamSetf)(CUfunction function, int offset, float value) = nullptr;
    // Copies raw bytes, which suits values that are not a single int or float, such as an 8-byte
    // CUdeviceptr.
    CUresult (*cuParamSetv)(CUfunction function, int offset, void* value,
                            unsigned int bytes) = nullptr;
    CUresult (*cuParamSetTexRef)(CUfunction function, int textureUnit, CUtexref texRef) = nullptr;
    // Runs a single block of the shape set earlier.
    CUresult (*cuLaunch)(CUfunction function) = nullptr;
    // The grid is counted in blocks, not threads: 120 × 68 with a 16 × 16 shape starts 1920 × 1088
    // threads.
    CUresult (*cuLaunchGrid)(CUfunction function, int gridWidth, int gridHeight) = nullptr;
    // What LaunchCuda2D ends in. It takes no block shape or parameters, so those must already be
    // set on the function.
    CUresult (*cuLaunchGridAsync)(CUfunction function, int gridWidth, int gridHeight,
                                  CUstream stream) = nullptr;
    // Carries shape, shared size and parameters in the call, so nothing has to be set on the
    // function first. Arguments go through parameters or extra, not both.
    CUresult (*cuLaunchKernel)(CUfunction function, unsigned int gridX, unsigned int gridY,
                               unsigned int gridZ, unsigned int blockX, unsigned int blockY,
                               unsigned int blockZ, unsigned int sharedBytes, CUstream stream,
                               void** parameters, void** extra) = nullptr;

    // Events and streams.
    CUresult (*cuEventCreate)(CUevent* event, unsigned int flags) = nullptr;
    // Marks the current end of the stream's work; recording the event again replaces the earlier
    // mark.
    CUresult (*cuEventRecord)(CUevent event, CUstream stream) = nullptr;
    // Does not block. Pending work gives a nonzero "not ready" result, which is no failure, so
    // comparing with kCudaSuccess alone cannot tell the two apart.
    CUresult (*cuEventQuery)(CUevent event) = nullptr;
    CUresult (*cuEventSynchronize)(CUevent event) = nullptr;
    CUresult (*cuEventDestroy)(CUevent event) = nullptr;
    // Both events must have been recorded and completed before this can answer.
    CUresult (*cuEventElapsedTime)(float* milliseconds, CUevent start, CUevent end) = nullptr;
    CUresult (*cuStreamCreate)(CUstream* stream, unsigned int flags) = nullptr;
    // Holds back later work in the stream, not the calling thread.
    CUresult (*cuStreamWaitEvent)(CUstream stream, CUevent event, unsigned int flags) = nullptr;
    // The callback runs on a thread of the driver and delays the stream's later work until it
    // returns. It must not call the driver API itself.
    CUresult (*cuStreamAddCallback)(CUstream stream, CUstreamCallback callback, void* userData,
                                    unsigned int flags) = nullptr;
    // Answers at once, with the same "not ready" result as cuEventQuery while work is pending.
    CUresult (*cuStreamQuery)(CUstream stream) = nullptr;
    // Blocks the calling thread until the stream is empty; ComputeContext::Synchronize reports
    // failure when this slot is null.
    CUresult (*cuStreamSynchronize)(CUstream stream) = nullptr;
    // Does not itself wait for pending work, which is one reason ComputeContext synchronizes
    // before its stream goes.
    CUresult (*cuStreamDestroy)(CUstream stream) = nullptr;

    // Inter-process sharing.
    CUresult (*cuIpcGetEventHandle)(CUipcEventHandle* handle, CUevent event) = nullptr;
    CUresult (*cuIpcOpenEventHandle)(CUevent* event, CUipcEventHandle handle) = nullptr;
    CUresult (*cuIpcGetMemHandle)(CUipcMemHandle* handle, CUdeviceptr address) = nullptr;
    // Maps memory of another process, so the address may differ from the one used there.
    CUresult (*cuIpcOpenMemHandle)(CUdeviceptr* address, CUipcMemHandle handle,
                                   unsigned int flags) = nullptr;
    // Undoes the mapping in this process only; the exporter's allocation is untouched.
    CUresult (*cuIpcCloseMemHandle)(CUdeviceptr address) = nullptr;

    // Graphics interoperability.
    CUresult (*cuGraphicsGLRegisterBuffer)(CUgraphicsResource* resource, unsigned int buffer,
                                           unsigned int flags) = nullptr;
    // image is the name of an OpenGL texture or renderbuffer, and target must be the target it was
    // created for.
    CUresult (*cuGraphicsGLRegisterImage)(CUgraphicsResource* resource, unsigned int image,
                                          unsigned int target, unsigned int flags) = nullptr;
    CUresult (*cuGraphicsUnregisterResource)(CUgraphicsResource resource) = nullptr;
    // The resource must be mapped, and the array may be used only until it is unmapped. Textures
    // are reached this way, as they have no linear address.
    CUresult (*cuGraphicsSubResourceGetMappedArray)(CUarray* array, CUgraphicsResource resource,
                                                    unsigned int arrayIndex,
                                                    unsigned int mipLevel) = nullptr;
    // The buffer counterpart, also valid only while mapped. The address may change from one
    // mapping to the next, so it has to be fetched again each time.
    CUresult (*cuGraphicsResourceGetMappedPointer)(CUdeviceptr* address, std::size_t* size,
                                                   CUgraphicsResource resource) = nullptr;
    // Has to be called while the resource is not mapped.
    CUresult (*cuGraphicsResourceSetMapFlags)(CUgraphicsResource resource,
                                              unsigned int flags) = nullptr;
    // OpenGL must not touch the resources between this and the unmap. Drawing issued before it
    // finishes before later work in the stream begins.
    CUresult (*cuGraphicsMapResources)(unsigned int count, CUgraphicsResource* resources,
                                       CUstream stream) = nullptr;
    // Work queued in the stream before this completes before OpenGL commands issued afterwards use
    // the resources.
    CUresult (*cuGraphicsUnmapResources)(unsigned int count, CUgraphicsResource* resources,
                                         CUstream stream) = nullptr;
    // Hands back an untyped table, so the caller must already know the layout that belongs to
    // tableId.
    CUresult (*cuGetExportTable)(const void** table, const CUuuid* tableId) = nullptr;
};

}  // namespace DK
