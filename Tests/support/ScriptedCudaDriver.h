// A CUDA driver table of plain functions that log what they are asked, for
// tests of the CUDA paths on machines without CUDA. The script is one per
// process because the table holds plain function pointers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DK/CudaDriverTable.h"

namespace cudatest {

// A handle the driver never dereferences, in a range no allocation gives.
constexpr DK::CUdeviceptr kMappedPointer = 0xC0DA0000;

struct Script {
    // Stream, parameter, launch, copy, registration and map calls, in
    // order.
    // Streams are named by creation order from 1; 0 is the default stream.
    static inline std::vector<std::string> log;
    // The kernel names cuModuleGetFunction was asked for, in order.
    static inline std::vector<std::string> functions;
    // The call ("function", "param", "size", "block", "grid", "stream",
    // "copy", "hostalloc", "register", "map", "pointer") that answers
    // failure instead of success.
    static inline std::string failing;
    static inline DK::CUresult failure = 0;
    static inline int registered = 0;
    static inline int unregistered = 0;
    static inline int streamsCreated = 0;
    static inline int streamsDestroyed = 0;
    // Host memory allocated and freed through the table.
    static inline int hostAllocated = 0;
    static inline int hostFreed = 0;
    // The parameter bytes of the function being set up, by offset.
    static inline std::map<int, std::vector<unsigned char>> parameters;
    // Runs at each launch with the kernel's name (real work of a scripted
    // kernel); may be empty.
    static inline std::function<void(const std::string& kernel)> onLaunch;
    // The pointer cuGraphicsResourceGetMappedPointer answers for a
    // registered GL buffer name (kMappedPointer when empty), and what an
    // unmap of that buffer does.
    static inline std::function<DK::CUdeviceptr(unsigned glBuffer)> mapBuffer;
    static inline std::function<void(unsigned glBuffer)> unmapBuffer;
    // Copies bytes of device memory at source into host memory (what a
    // device pointer stands for is the test's); when empty, source is
    // taken as a host address.
    static inline std::function<void(void* host, DK::CUdeviceptr source, std::size_t bytes)>
        readDevice;

    static void Reset() {
        log.clear();
        functions.clear();
        failing.clear();
        failure = 0;
        registered = unregistered = streamsCreated = streamsDestroyed = 0;
        hostAllocated = hostFreed = 0;
        parameters.clear();
        onLaunch = nullptr;
        mapBuffer = nullptr;
        unmapBuffer = nullptr;
        readDevice = nullptr;
    }
    static DK::CUresult Answer(const std::string& call) {
        return call == failing ? failure : DK::kCudaSuccess;
    }
    // The value of the parameter at offset, as the kernel reads it.
    template <typename Value>
    static Value Parameter(int offset) {
        Value value{};
        const std::vector<unsigned char>& bytes = parameters.at(offset);
        if (bytes.size() == sizeof value) std::memcpy(&value, bytes.data(), sizeof value);
        return value;
    }
};

inline std::string StreamName(DK::CUstream stream) {
    return "stream " + std::to_string(reinterpret_cast<std::uintptr_t>(stream) & 0xFF);
}

// Function and resource handles point at these records.
inline std::deque<std::string>& FunctionNames() {
    static std::deque<std::string> names;
    return names;
}
inline std::deque<unsigned>& RegisteredBuffers() {
    static std::deque<unsigned> buffers;
    return buffers;
}

inline unsigned BufferOf(DK::CUgraphicsResource resource) {
    return *reinterpret_cast<const unsigned*>(resource);
}

inline DK::CUresult GetFunction(DK::CUfunction* function, DK::CUmodule, const char* name) {
    Script::functions.push_back(name);
    if (Script::failing == "function") return Script::failure;
    FunctionNames().push_back(name);
    *function = reinterpret_cast<DK::CUfunction>(&FunctionNames().back());
    return DK::kCudaSuccess;
}

inline std::string ParameterText(const void* value, unsigned int bytes) {
    if (bytes == 8) return std::to_string(*static_cast<const unsigned long long*>(value));
    if (bytes == 4) return std::to_string(*static_cast<const unsigned int*>(value));
    std::string text;
    for (unsigned int i = 0; i < bytes; i += 4)
        text += (i ? "," : "") + ParameterText(static_cast<const unsigned char*>(value) + i, 4);
    return text;
}

inline DK::CUresult SetParameter(DK::CUfunction, int offset, void* value, unsigned int bytes) {
    Script::log.push_back("param " + std::to_string(offset) + " " + ParameterText(value, bytes));
    const auto* first = static_cast<const unsigned char*>(value);
    Script::parameters[offset].assign(first, first + bytes);
    return Script::Answer("param");
}

inline DK::CUresult SetParameterSize(DK::CUfunction, unsigned int bytes) {
    Script::log.push_back("size " + std::to_string(bytes));
    return Script::Answer("size");
}

inline DK::CUresult SetBlockShape(DK::CUfunction, int x, int y, int z) {
    Script::log.push_back("block " + std::to_string(x) + "x" + std::to_string(y) + "x" +
                          std::to_string(z));
    return Script::Answer("block");
}

inline DK::CUresult LaunchGrid(DK::CUfunction function, int x, int y, DK::CUstream stream) {
    Script::log.push_back("grid " + std::to_string(x) + "x" + std::to_string(y) + " " +
                          StreamName(stream));
    const DK::CUresult answer = Script::Answer("grid");
    if (answer == DK::kCudaSuccess && Script::onLaunch)
        Script::onLaunch(*reinterpret_cast<const std::string*>(function));
    Script::parameters.clear();
    return answer;
}

inline DK::CUresult CreateStream(DK::CUstream* stream, unsigned int flags) {
    if (Script::failing == "stream") return Script::failure;
    Script::log.push_back("create stream flags " + std::to_string(flags));
    *stream = reinterpret_cast<DK::CUstream>(std::uintptr_t{0x5100} + ++Script::streamsCreated);
    return DK::kCudaSuccess;
}

inline DK::CUresult SynchronizeStream(DK::CUstream stream) {
    Script::log.push_back("synchronize " + StreamName(stream));
    return DK::kCudaSuccess;
}

inline DK::CUresult DestroyStream(DK::CUstream stream) {
    Script::log.push_back("destroy " + StreamName(stream));
    ++Script::streamsDestroyed;
    return DK::kCudaSuccess;
}

inline DK::CUresult AllocateHost(void** host, std::size_t bytes, unsigned int flags) {
    if (Script::failing == "hostalloc") return Script::failure;
    Script::log.push_back("host alloc " + std::to_string(bytes) + " flags " +
                          std::to_string(flags));
    *host = std::malloc(bytes);
    ++Script::hostAllocated;
    return DK::kCudaSuccess;
}

inline DK::CUresult FreeHost(void* host) {
    std::free(host);
    ++Script::hostFreed;
    return DK::kCudaSuccess;
}

// Copies at once, so a later stream synchronisation finds it done.
inline DK::CUresult CopyToHost(void* host, DK::CUdeviceptr source, std::size_t bytes,
                               DK::CUstream stream) {
    Script::log.push_back("copy " + std::to_string(bytes) + " to host " + StreamName(stream));
    const DK::CUresult answer = Script::Answer("copy");
    if (answer != DK::kCudaSuccess) return answer;
    if (Script::readDevice)
        Script::readDevice(host, source, bytes);
    else
        std::memcpy(host, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(source)),
                    bytes);
    return DK::kCudaSuccess;
}

inline DK::CUresult RegisterBuffer(DK::CUgraphicsResource* resource, unsigned int buffer,
                                   unsigned int) {
    Script::log.push_back("register");
    if (Script::failing == "register") return Script::failure;
    RegisteredBuffers().push_back(buffer);
    *resource = reinterpret_cast<DK::CUgraphicsResource>(&RegisteredBuffers().back());
    ++Script::registered;
    return DK::kCudaSuccess;
}

inline DK::CUresult Unregister(DK::CUgraphicsResource) {
    ++Script::unregistered;
    return DK::kCudaSuccess;
}

inline DK::CUresult Map(unsigned int count, DK::CUgraphicsResource*, DK::CUstream stream) {
    Script::log.push_back("map " + std::to_string(count) + " " + StreamName(stream));
    return Script::Answer("map");
}

inline DK::CUresult MappedPointer(DK::CUdeviceptr* pointer, std::size_t*,
                                  DK::CUgraphicsResource resource) {
    Script::log.push_back("pointer");
    *pointer = Script::mapBuffer ? Script::mapBuffer(BufferOf(resource)) : kMappedPointer;
    return Script::Answer("pointer");
}

inline DK::CUresult Unmap(unsigned int count, DK::CUgraphicsResource* resources,
                          DK::CUstream stream) {
    Script::log.push_back("unmap " + std::to_string(count) + " " + StreamName(stream));
    if (Script::unmapBuffer) Script::unmapBuffer(BufferOf(resources[0]));
    return DK::kCudaSuccess;
}

// Every entry point the CUDA paths call, scripted.
inline DK::CudaDriverTable ScriptedDriver() {
    DK::CudaDriverTable cuda;
    cuda.cuModuleGetFunction = GetFunction;
    cuda.cuParamSetv = SetParameter;
    cuda.cuParamSetSize = SetParameterSize;
    cuda.cuFuncSetBlockShape = SetBlockShape;
    cuda.cuLaunchGridAsync = LaunchGrid;
    cuda.cuStreamCreate = CreateStream;
    cuda.cuStreamSynchronize = SynchronizeStream;
    cuda.cuStreamDestroy = DestroyStream;
    cuda.cuMemHostAlloc = AllocateHost;
    cuda.cuMemFreeHost = FreeHost;
    cuda.cuMemcpyDtoHAsync = CopyToHost;
    cuda.cuGraphicsGLRegisterBuffer = RegisterBuffer;
    cuda.cuGraphicsUnregisterResource = Unregister;
    cuda.cuGraphicsMapResources = Map;
    cuda.cuGraphicsResourceGetMappedPointer = MappedPointer;
    cuda.cuGraphicsUnmapResources = Unmap;
    return cuda;
}

}  // namespace cudatest
