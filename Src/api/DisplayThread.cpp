// Implements the display thread of api/DisplayThread.h.
#include "api/DisplayThread.h"

#include <atomic>
#include <cassert>
#include <cstdint>
#include <thread>

#include "DK/DeviceKit.h"
#include "qrvcore/threads/RecursiveMutex.h"
#include "surface/GLEntryPoints.h"

namespace LP {
namespace {

// Keeps one counted executor for OpenGL work and shares it with the primary devices. Starts, stops
// and executor lookups are serialised by the lock in a single state object, while the two thread
// queries read atomics there and so never wait for a stop in progress.
constexpr int kDisplayThreadPriority = 5;

// The lock guards count and executor; executor is set exactly while count is above zero.
struct DisplayThreadState {
    qrvcore::threads::RecursiveMutex lock;
    uint32_t count = 0;
    DisplayExecutorPtr executor;
    // Read without the lock.
    std::atomic<std::thread::id> thread{};
    std::atomic<bool> stopping{false};
};

DisplayThreadState& State() {
    static DisplayThreadState state;
    return state;
}

void AttachToPrimaryDevices(const DisplayExecutorPtr& executor) {
    for (int framework :
         {DK::kDeviceFramework_CUDA, DK::kDeviceFramework_OpenCL, DK::kDeviceFramework_Metal}) {
        // A framework without a primary device is skipped.
        if (auto device = DK::GetPrimaryDevice(framework)) device->SetExecutor(executor);
    }
}

}  // namespace

void StartDisplayThread() {
    auto& state = State();
    qrvcore::threads::ScopedLock guard(state.lock, "LP::StartDisplayThread");
    if (++state.count != 1) return;
    state.executor = qrvcore::threads::CreateAsyncThreadedExecutor(
        "Display Thread", 1, kDisplayThreadPriority, boost::function<void()>(),
        boost::function<void()>(), qrvcore::threads::ThreadAttributes());
    // Posted before the devices get the executor and while the lock still keeps GetDisplayExecutor
    // waiting, so work from either route queues behind the loading of the entry points. The thread
    // id is taken inside the task because only there is the display thread the current one.
    state.executor->CallAsync(
        [] {
            State().thread = std::this_thread::get_id();
            InitializeGLEntryPoints();
        },
        0);
    AttachToPrimaryDevices(state.executor);
}

void StopDisplayThread() {
    auto& state = State();
    qrvcore::threads::ScopedLock guard(state.lock, "LP::StopDisplayThread");
    // Only the library's last Terminate stops it, after the Initialize that
    // started it.
    assert(state.count > 0 && "StopDisplayThread without StartDisplayThread");
    if (state.count == 1) {
        // Set before the wait, so tasks still draining can see that a stop is under way. The lock
        // stays held throughout, so such a task must not call GetDisplayExecutor.
        state.stopping = true;
        state.executor->Stop();
        state.executor->WaitForCompletion();
        state.executor.reset();
        // Cleared because the system may give a later thread the same id.
        state.thread = std::thread::id();
        state.stopping = false;
    }
    --state.count;
}

DisplayExecutorPtr GetDisplayExecutor() {
    auto& state = State();
    qrvcore::threads::ScopedLock guard(state.lock, "LP::GetDisplayExecutor");
    return state.executor;
}

bool IsOnDisplayThread() {
    // Read once, so both comparisons see the same value; a default id means that no display thread
    // is running.
    const std::thread::id thread = State().thread;
    return thread != std::thread::id() && thread == std::this_thread::get_id();
}

bool IsDisplayThreadStopping() {
    return State().stopping;
}

}  // namespace LP
