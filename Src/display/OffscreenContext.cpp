// Implements display/OffscreenContext.h.
#include "display/OffscreenContext.h"

namespace LP {

ScopedOffscreenContext::ScopedOffscreenContext(const DK::Device& device) {
    void* context = device.GetOffscreenOpenGLContextHandle();
    // Returning here leaves mSwitched false, so the destructor keeps the caller's binding
    // untouched.
    if (!context) return;
    // Read before the switch, because afterwards the caller's binding is no longer current.
    mPrevious = lpsys::CurrentGLBinding();
    mSwitched = lpsys::MakeGLContextCurrent(device.GetOffscreenOpenGLDeviceHandle(), context);
}

ScopedOffscreenContext::~ScopedOffscreenContext() {
    if (mSwitched) lpsys::MakeGLContextCurrent(mPrevious.drawable, mPrevious.context);
}

}  // namespace LP
