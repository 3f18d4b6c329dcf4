// The registry of surfaces by window: weak entries, so that asking again
// for a window and device finds the surface made before while it lives.
#pragma once

#include "surface/BaseFrameDisplay.h"

namespace LP {

// Drops the entries whose surfaces are gone. Under the module lock.
void PruneSurfaceRegistry();

// Releases the resources of every registered surface that still lives, on
// the display thread (posted there from other threads), so that a surface
// the host keeps past the library's stop holds no GL objects, and forgets
// them all: a later start makes new surfaces for their windows. Under the
// module lock.
void ReleaseRegisteredSurfaces();

// Test seam: how surfaces made from now on make their frame display; an
// empty maker restores the real one.
void SetFrameDisplayMaker(FrameDisplayMaker maker);

}  // namespace LP
