// Starting and stopping the pixel library. Host frames are made by
// VideoFrames.h, copied and converted by VideoFrameManipulators.h.
#pragma once

namespace PX {

// Counted: each Initialize needs a Shutdown; Shutdown without a matching
// Initialize does nothing.
void Initialize();
void Shutdown();
// Starts not yet matched by a Shutdown.
int GetStartCount();

}  // namespace PX
