// Implements DK/Device.h.
#include "DK/Device.h"

#include <atomic>
#include <utility>

#include "DK/OpenCLModuleLoader.h"

namespace DK {

namespace {

// A device's serial above the registry's generation, which stays far
// below 2^40.
constexpr int kSerialShift = 40;

std::uint64_t NextSerial() {
    static std::atomic<std::uint64_t> next{0};
    return next.fetch_add(1);
}

}  // namespace

Device::Device(DeviceProperties properties)
    : mProperties(std::move(properties)), mSerial(NextSerial()) {}

Device::~Device() = default;

void* Device::GetContextHandle() const {
    // The base device has no context; a framework that has one overrides this.
    return nullptr;
}

void* Device::FindModule(const std::string&) {
    return nullptr;
}

std::uint64_t Device::GetModuleGeneration() const {
    return (mSerial << kSerialShift) + DK::GetModuleGeneration();
}

void Device::SetExecutor(qrvcore::threads::AsyncThreadedExecutorPtr executor) {
    std::lock_guard<std::mutex> lock(mExecutorMutex);
    mExecutor = std::move(executor);
}

qrvcore::threads::AsyncThreadedExecutorPtr Device::GetExecutor() const {
    std::lock_guard<std::mutex> lock(mExecutorMutex);
    // The pointer is copied while the lock is held, so a concurrent SetExecutor cannot change it
    // halfway through.
    return mExecutor;
}

}  // namespace DK
