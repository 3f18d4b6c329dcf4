// Device memory of an OpenCL device and staging memory of OpenCL and CUDA
// devices: buffers handed out as shared pointers whose release keeps the
// buffer cached for reuse, purges of the cache, and the memory-pressure
// handlers that free memory elsewhere (the display's pools) when the
// device runs short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "DK/CudaDriverTable.h"
#include "DK/Event.h"
#include "DK/OpenCLLibrary.h"

namespace DK {

// One device buffer. Dropping the last reference returns it to its
// manager's cache (after pendingEvent completes); the manager releases it
// when it is purged or displaced.
struct DeviceMemory {
    // The OpenCL buffer; null for host memory.
    cl_mem handle = nullptr;
    // The host address of page-locked CUDA host memory; null for OpenCL
    // buffers.
    void* host = nullptr;
    std::size_t bytes = 0;
    // Work that still uses the buffer; FreeAfterEvent sets it.
    Event pendingEvent;
};
using DeviceMemoryPtr = boost::shared_ptr<DeviceMemory>;

// Asked to free about bytes of device memory; answers the bytes freed at
// once (work it only posts counts 0).
using MemoryPressureHandler = boost::function<std::uint64_t(std::uint64_t bytes)>;

class BufferCache;

class MemoryManager {
public:
    // Buffers of context made with flags, at most budgetBytes alive at once.
    MemoryManager(const OpenCLFunctions& cl, cl_context context, cl_mem_flags flags,
                  std::uint64_t budgetBytes);
    ~MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // A buffer of at least bytes: a cached one when one fits (no more than
    // twice as large), else a new one. When the budget or the driver
    // refuses, purges the cache and asks the pressure handlers for the
    // shortfall and tries once more. Null when bytes is 0 or nothing helps.
    DeviceMemoryPtr Allocate(std::size_t bytes);
    // Drops the caller's reference; the buffer is reused or released only
    // after event completes.
    void FreeAfterEvent(DeviceMemoryPtr& memory, const Event& event);
    // Releases cached buffers, oldest first, until bytes are freed, then
    // asks the pressure handlers for what is still missing. True when
    // anything was freed.
    bool Purge(std::uint64_t bytes);

    // Handlers run on the thread that allocates or purges, without any
    // lock of the manager held. Returns a token for the removal.
    int AddMemoryPressureHandler(MemoryPressureHandler handler);
    void RemoveMemoryPressureHandler(int token);

    // Buffers alive (handed out or cached) and their bytes.
    std::size_t GetLiveBufferCount() const;
    std::uint64_t GetLiveBytes() const;
    // Test seam: the budget (bytes alive at most).
    void SetBudget(std::uint64_t budgetBytes);

private:
    std::uint64_t AskPressureHandlers(std::uint64_t bytes);

    std::shared_ptr<BufferCache> mCache;
    mutable std::mutex mHandlersMutex;
    int mNextToken = 1;
    std::vector<std::pair<int, MemoryPressureHandler>> mHandlers;
};

// Host-visible staging buffers for the results of device-to-host copies:
// on OpenCL buffers allocated in host memory, which are mapped for
// reading; on CUDA page-locked host memory, read at its host address.
class PinnedMemoryManager {
public:
    // OpenCL buffers of context.
    PinnedMemoryManager(const OpenCLFunctions& cl, cl_context context, std::uint64_t budgetBytes);
    // Host memory of cuMemHostAlloc, freed by cuMemFreeHost; cuda must
    // outlive the manager and every buffer it handed out. Without those
    // entry points nothing can be allocated.
    PinnedMemoryManager(const CudaDriverTable& cuda, std::uint64_t budgetBytes);

    // As MemoryManager::Allocate, without pressure handlers.
    DeviceMemoryPtr Allocate(std::size_t bytes);
    void FreeAfterEvent(DeviceMemoryPtr& memory, const Event& event);
    bool Purge(std::uint64_t bytes);
    std::size_t GetLiveBufferCount() const;

    // OpenCL buffers: blocking map of the whole buffer for reading and
    // writing; null on failure and for a CUDA manager.
    void* Map(cl_command_queue queue, const DeviceMemory& memory);
    // Unmaps; outEvent (may be null) gets the unmap's event.
    // CL_INVALID_MEM_OBJECT for a CUDA manager.
    cl_int Unmap(cl_command_queue queue, const DeviceMemory& memory, void* mapped, Event* outEvent);

private:
    const OpenCLFunctions* mCL = nullptr;
    std::shared_ptr<BufferCache> mCache;
};

}  // namespace DK
