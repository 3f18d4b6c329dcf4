// Implements HST/Application.h.
#include "HST/Application.h"

#include <atomic>

namespace HST {

namespace {

// Holds two process-wide settings in separate atomics, so threads may read or set either one
// without a lock, but not both as one step.
std::atomic<int> gApplicationType{0};
std::atomic<bool> gIsHeadless{false};

}  // namespace

int GetApplicationType() {
    return gApplicationType.load();
}
void SetApplicationType(int type) {
    gApplicationType.store(type);
}

bool GetIsHeadless() {
    return gIsHeadless.load();
}
void SetIsHeadless(bool headless) {
    gIsHeadless.store(headless);
}

}  // namespace HST
