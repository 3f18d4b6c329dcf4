// The registry of surfaces by window: weak entries, so that asking again
// for a window and device finds the surface made before while it lives.
#pragma once

namespace LP {

// Drops the entries whose surfaces are gone. Under the module lock.
void PruneSurfaceRegistry();

}  // namespace LP
