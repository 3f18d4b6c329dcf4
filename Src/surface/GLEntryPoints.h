// Loads the OpenGL and GLX extension entry points through GLEW, once per
// process, for every thread.
#pragma once

#include <functional>

namespace LP {

// Creates a temporary unmapped window and context, loads the entry points
// while the context is current, and destroys both. The entry points stay
// valid for every later context of the process. Loads once: a later call
// returns at once, and a call made while another thread loads waits until
// that load is done (a load that failed is tried again by the next call).
void InitializeGLEntryPoints();

// Whether the entry points have been loaded.
bool AreGLEntryPointsLoaded();

// Test seam: runs hook on the loading thread just before the entry points
// are loaded (an empty function removes it).
void SetBeforeGLEntryPointLoad(std::function<void()> hook);

}  // namespace LP
