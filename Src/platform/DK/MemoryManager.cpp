// Implements the device and pinned memory managers over one buffer cache.
#include "DK/MemoryManager.h"

#include <algorithm>
#include <deque>
#include <functional>

namespace DK {

namespace {

// Cached buffers kept at most; further releases free at once.
constexpr std::size_t kMaxCachedBuffers = 8;
// A cached buffer serves requests of at least this fraction of its size.
constexpr std::size_t kReuseSlack = 2;

// CU_MEMHOSTALLOC flags: plain page-locked memory of the current context.
constexpr unsigned int kCudaHostAllocDefault = 0;

}  // namespace

// How a cache makes and releases the buffers it hands out.
struct BufferAllocator {
    // Fills the handle or host address of memory, whose bytes are set;
    // false when the driver refuses.
    std::function<bool(DeviceMemory& memory)> create;
    // Frees what create made. The cache calls it once the buffer's pending work is done and
    // without holding its lock.
    std::function<void(const DeviceMemory& memory)> release;
};

namespace {

// The lambdas keep a reference to cl, and the cache keeps the lambdas until its last buffer is
// gone, so the function table must outlive every buffer handed out.
BufferAllocator OpenCLBuffers(const OpenCLFunctions& cl, cl_context context, cl_mem_flags flags) {
    BufferAllocator allocator;
    allocator.create = [&cl, context, flags](DeviceMemory& memory) {
        cl_int error = CL_SUCCESS;
        memory.handle = cl.CreateBuffer(context, flags, memory.bytes, nullptr, &error);
        if (memory.handle && error == CL_SUCCESS) return true;
        // A handle that arrives together with an error is released here, because a failed create
        // never reaches release.
        if (memory.handle) cl.ReleaseMemObject(memory.handle);
        return false;
    };
    allocator.release = [&cl](const DeviceMemory& memory) {
        cl.ReleaseMemObject(memory.handle);
    };
    return allocator;
}

BufferAllocator CudaHostMemory(const CudaDriverTable& cuda) {
    BufferAllocator allocator;
    allocator.create = [&cuda](DeviceMemory& memory) {
        // Both entry points are required up front, so nothing is allocated that could not be freed
        // later.
        if (!cuda.cuMemHostAlloc || !cuda.cuMemFreeHost) return false;
        if (cuda.cuMemHostAlloc(&memory.host, memory.bytes, kCudaHostAllocDefault) == kCudaSuccess)
            return true;
        memory.host = nullptr;
        return false;
    };
    allocator.release = [&cuda](const DeviceMemory& memory) {
        cuda.cuMemFreeHost(memory.host);
    };
    return allocator;
}

}  // namespace

// The shared state of a manager and of every buffer it handed out, so a
// buffer released after its manager is gone is still freed.
class BufferCache : public std::enable_shared_from_this<BufferCache> {
public:
    // budget limits the bytes of all buffers alive, those waiting in the cache as well as those
    // handed out.
    BufferCache(BufferAllocator allocator, std::uint64_t budget)
        : mAllocator(std::move(allocator)), mBudget(budget) {}

    // Runs once the manager and every handed-out buffer have let go, since each buffer's deleter
    // holds a reference to the cache. Whatever is left then sits in mCached.
    ~BufferCache() {
        for (DeviceMemory& cached : mCached) Destroy(cached);
    }

    DeviceMemoryPtr TakeCached(std::size_t bytes) {
        std::lock_guard<std::mutex> lock(mMutex);
        auto best = mCached.end();
        for (auto it = mCached.begin(); it != mCached.end(); ++it) {
            // Picks the smallest buffer that fits. For a request of 100 with 90, 150, 120 and 250
            // cached, 90 is too small, 250 is above the limit of 200, and 120 wins over 150.
            if (it->bytes >= bytes && it->bytes <= bytes * kReuseSlack &&
                (best == mCached.end() || it->bytes < best->bytes))
                best = it;
        }
        if (best == mCached.end()) return {};
        DeviceMemory memory = std::move(*best);
        mCached.erase(best);
        // Work of the previous user may still be running on the buffer, so it must complete before
        // the new owner gets it. The wait happens under mMutex: other users of this cache block
        // meanwhile, and the event must not depend on them.
        memory.pendingEvent.Wait();
        memory.pendingEvent = Event();
        // The live totals stay as they are, because cached buffers were already counted. The
        // buffer keeps its real size, so bytes may exceed the request.
        return HandOut(memory);
    }

    // Null when the budget or the driver refuses.
    DeviceMemoryPtr CreateNew(std::size_t bytes) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // The bytes are reserved before the driver is called, so two threads cannot both pass
            // on the same room. With a budget of 100 and 60 alive, a first request for 30 raises
            // the total to 90 and a second is refused at 120; reaching exactly 100 is allowed.
            if (mLiveBytes + bytes > mBudget) return {};
            mLiveBytes += bytes;
            ++mLiveCount;
        }
        DeviceMemory memory;
        memory.bytes = bytes;
        // The driver call runs without the lock; if it fails, the reservation is taken back.
        if (!mAllocator.create(memory)) {
            std::lock_guard<std::mutex> lock(mMutex);
            mLiveBytes -= bytes;
            --mLiveCount;
            return {};
        }
        return HandOut(memory);
    }

    // Takes whole buffers from the oldest end, so it can free more than asked: with 40 and 50
    // cached, a request for 60 frees 90. Returns the bytes freed, 0 when the cache is empty.
    std::uint64_t Purge(std::uint64_t bytes) {
        std::deque<DeviceMemory> freed;
        std::uint64_t total = 0;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            while (total < bytes && !mCached.empty()) {
                total += mCached.front().bytes;
                freed.push_back(std::move(mCached.front()));
                mCached.pop_front();
            }
        }
        // Destroy takes mMutex itself, which is not recursive, and may wait for the device, so the
        // buffers are first moved out and destroyed after the lock is dropped.
        for (DeviceMemory& memory : freed) Destroy(memory);
        return total;
    }

    std::size_t LiveCount() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLiveCount;
    }
    std::uint64_t LiveBytes() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLiveBytes;
    }
    void SetBudget(std::uint64_t budget) {
        std::lock_guard<std::mutex> lock(mMutex);
        mBudget = budget;
    }

private:
    // Wraps the buffer so that dropping its last reference calls Return instead of freeing it. The
    // deleter's reference to the cache keeps it alive even when the manager has gone.
    DeviceMemoryPtr HandOut(const DeviceMemory& memory) {
        std::shared_ptr<BufferCache> keep = shared_from_this();
        return DeviceMemoryPtr(new DeviceMemory(memory),
                               [keep](DeviceMemory* released) { keep->Return(released); });
    }

    void Return(DeviceMemory* released) {
        std::unique_ptr<DeviceMemory> memory(released);
        std::deque<DeviceMemory> displaced;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // The buffer is cached with its pending event still attached; TakeCached or Destroy
            // waits for it later, so returning a buffer does not wait for that buffer's own work.
            mCached.push_back(std::move(*memory));
            // The newest buffers stay: a ninth one pushes out the oldest, which is destroyed
            // below, outside the lock.
            while (mCached.size() > kMaxCachedBuffers) {
                displaced.push_back(std::move(mCached.front()));
                mCached.pop_front();
            }
        }
        for (DeviceMemory& old : displaced) Destroy(old);
    }

    // Must be called without mMutex held. The totals drop only after the driver has released the
    // memory, so the budget never offers room that is still occupied.
    void Destroy(DeviceMemory& memory) {
        memory.pendingEvent.Wait();
        mAllocator.release(memory);
        std::lock_guard<std::mutex> lock(mMutex);
        mLiveBytes -= memory.bytes;
        --mLiveCount;
    }

    // Set once and used without the lock; mMutex guards the budget, the totals and mCached.
    const BufferAllocator mAllocator;
    mutable std::mutex mMutex;
    std::uint64_t mBudget;
    std::uint64_t mLiveBytes = 0;
    std::size_t mLiveCount = 0;
    std::deque<DeviceMemory> mCached;
};

namespace {

// Tries the cache before the driver. A request for 0 bytes gives null.
DeviceMemoryPtr AllocateFrom(BufferCache& cache, std::size_t bytes) {
    if (bytes == 0) return {};
    if (DeviceMemoryPtr cached = cache.TakeCached(bytes)) return cached;
    return cache.CreateNew(bytes);
}

void ReleaseAfter(DeviceMemoryPtr& memory, const Event& event) {
    if (!memory) return;
    // The event must be set before the reference is dropped, because reset may run the deleter,
    // which moves the buffer and its event into the cache. If other references remain, the buffer
    // stays out until they go too.
    memory->pendingEvent = event;
    memory.reset();
}

}  // namespace

MemoryManager::MemoryManager(const OpenCLFunctions& cl, cl_context context, cl_mem_flags flags,
                             std::uint64_t budgetBytes)
    : mCache(std::make_shared<BufferCache>(OpenCLBuffers(cl, context, flags), budgetBytes)) {}

MemoryManager::~MemoryManager() = default;

DeviceMemoryPtr MemoryManager::Allocate(std::size_t bytes) {
    if (DeviceMemoryPtr memory = AllocateFrom(*mCache, bytes)) return memory;
    // Purge answers true for any amount freed, even less than bytes, so the second attempt can
    // still fail and give null. There is no third one.
    if (bytes == 0 || !Purge(bytes)) return {};
    return AllocateFrom(*mCache, bytes);
}

void MemoryManager::FreeAfterEvent(DeviceMemoryPtr& memory, const Event& event) {
    ReleaseAfter(memory, event);
}

bool MemoryManager::Purge(std::uint64_t bytes) {
    const std::uint64_t cached = mCache->Purge(bytes);
    // The handlers are asked only for the shortfall: if 100 bytes are wanted and the cache gives
    // 70, they are asked for 30.
    const std::uint64_t elsewhere = cached < bytes ? AskPressureHandlers(bytes - cached) : 0;
    return cached + elsewhere > 0;
}

std::uint64_t MemoryManager::AskPressureHandlers(std::uint64_t bytes) {
    // The handlers are copied so that they run without the lock and may add or remove handlers
    // themselves. A removal made meanwhile does not affect this round.
    std::vector<MemoryPressureHandler> handlers;
    {
        std::lock_guard<std::mutex> lock(mHandlersMutex);
        for (const auto& entry : mHandlers) handlers.push_back(entry.second);
    }
    std::uint64_t freed = 0;
    for (const MemoryPressureHandler& handler : handlers) {
        // Stops once enough is freed, which also keeps the unsigned subtraction below from
        // wrapping when a handler frees more than asked.
        if (freed >= bytes) break;
        freed += handler(bytes - freed);
    }
    return freed;
}

int MemoryManager::AddMemoryPressureHandler(MemoryPressureHandler handler) {
    std::lock_guard<std::mutex> lock(mHandlersMutex);
    // Handlers are later asked in the order they were added. Tokens count up from 1 and are not
    // handed out again after a removal.
    mHandlers.emplace_back(mNextToken, std::move(handler));
    return mNextToken++;
}

void MemoryManager::RemoveMemoryPressureHandler(int token) {
    std::lock_guard<std::mutex> lock(mHandlersMutex);
    // An unknown token matches no entry and changes nothing.
    mHandlers.erase(std::remove_if(mHandlers.begin(), mHandlers.end(),
                                   [token](const auto& entry) { return entry.first == token; }),
                    mHandlers.end());
}

std::size_t MemoryManager::GetLiveBufferCount() const {
    return mCache->LiveCount();
}

std::uint64_t MemoryManager::GetLiveBytes() const {
    return mCache->LiveBytes();
}

void MemoryManager::SetBudget(std::uint64_t budgetBytes) {
    mCache->SetBudget(budgetBytes);
}

PinnedMemoryManager::PinnedMemoryManager(const OpenCLFunctions& cl, cl_context context,
                                         std::uint64_t budgetBytes)
    : mCL(&cl),
      mCache(std::make_shared<BufferCache>(
          OpenCLBuffers(cl, context, CL_MEM_READ_WRITE | CL_MEM_ALLOC_HOST_PTR), budgetBytes)) {}

// mCL stays null here, which is how Map and Unmap recognise a manager of host memory.
PinnedMemoryManager::PinnedMemoryManager(const CudaDriverTable& cuda, std::uint64_t budgetBytes)
    : mCache(std::make_shared<BufferCache>(CudaHostMemory(cuda), budgetBytes)) {}

DeviceMemoryPtr PinnedMemoryManager::Allocate(std::size_t bytes) {
    if (DeviceMemoryPtr memory = AllocateFrom(*mCache, bytes)) return memory;
    // Only this manager's own cache can make room, so when it is empty there is no second attempt.
    if (bytes == 0 || mCache->Purge(bytes) == 0) return {};
    return AllocateFrom(*mCache, bytes);
}

void PinnedMemoryManager::FreeAfterEvent(DeviceMemoryPtr& memory, const Event& event) {
    ReleaseAfter(memory, event);
}

bool PinnedMemoryManager::Purge(std::uint64_t bytes) {
    return mCache->Purge(bytes) > 0;
}

std::size_t PinnedMemoryManager::GetLiveBufferCount() const {
    return mCache->LiveCount();
}

void* PinnedMemoryManager::Map(cl_command_queue queue, const DeviceMemory& memory) {
    if (!mCL) return nullptr;
    cl_int error = CL_SUCCESS;
    // CL_TRUE makes the call wait until the mapping is done, so the pointer can be used at once.
    // It must go back through Unmap.
    void* mapped = mCL->EnqueueMapBuffer(queue, memory.handle, CL_TRUE, CL_MAP_READ | CL_MAP_WRITE,
                                         0, memory.bytes, 0, nullptr, nullptr, &error);
    return error == CL_SUCCESS ? mapped : nullptr;
}

cl_int PinnedMemoryManager::Unmap(cl_command_queue queue, const DeviceMemory& memory, void* mapped,
                                  Event* outEvent) {
    if (!mCL) return CL_INVALID_MEM_OBJECT;
    cl_event event = nullptr;
    // This only queues the unmap. Passing its event to FreeAfterEvent keeps the buffer from being
    // reused before the unmap completes. No event is requested from the driver when the caller
    // wants none.
    const cl_int error = mCL->EnqueueUnmapMemObject(queue, memory.handle, mapped, 0, nullptr,
                                                    outEvent ? &event : nullptr);
    if (outEvent) *outEvent = Event(event);
    return error;
}

}  // namespace DK
