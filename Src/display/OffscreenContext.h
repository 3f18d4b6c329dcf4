// The device's hidden OpenGL context made current for a scope.
#pragma once

#include "DK/Device.h"
#include "system/GLX.h"

namespace LP {

// Makes the device's offscreen context current for the scope; at its end
// flushes it and makes the binding that was current before current again
// (none when none was). Changes nothing for a device without an offscreen
// context: the caller's current context, which shares the surfaces'
// objects, is used.
class ScopedOffscreenContext {
public:
    explicit ScopedOffscreenContext(const DK::Device& device);
    ~ScopedOffscreenContext();
    ScopedOffscreenContext(const ScopedOffscreenContext&) = delete;
    ScopedOffscreenContext& operator=(const ScopedOffscreenContext&) = delete;

private:
    bool mSwitched = false;
    lpsys::GLBinding mPrevious;
};

}  // namespace LP
