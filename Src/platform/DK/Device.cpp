// Implements DK/Device.h.
#include "DK/Device.h"

#include <utility>

#include "DK/OpenCLModuleLoader.h"

namespace DK {

Device::Device(DeviceProperties properties) : mProperties(std::move(properties)) {}

Device::~Device() = default;

void* Device::GetContextHandle() const {
    // The base device has no context; a framework that has one overrides this.
    return nullptr;
}

void* Device::FindModule(const std::string&) {
    return nullptr;
}

std::uint64_t Device::GetModuleGeneration() const {
    // The DK:: qualifier is needed: the bare name would find this method and recurse without end.
    return DK::GetModuleGeneration();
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
