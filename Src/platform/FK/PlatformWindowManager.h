// Which windows may carry drawing surfaces, and how many users each has.
//
// A window becomes known when its creator registers it; each registration
// and each successful AddDependency counts one dependency, and each
// RemoveDependency drops one. A window whose count reaches 0 is forgotten.
// A host registers its own windows before it asks for surfaces on them.
// All calls are thread-safe.
#pragma once

#include "qrvcore/Types.h"

namespace FK {

class PlatformWindowManager {
public:
    // Makes the window known with one dependency (the creator's), or adds
    // one when it is known already. The null window is ignored.
    static void Register(HWND window);
    // Adds a dependency to a known window; false (and nothing changes) for
    // an unknown or null window.
    static bool AddDependency(HWND window);
    // Drops one dependency of a known window; unknown windows are ignored.
    static void RemoveDependency(HWND window);
    // The window's dependency count; 0 for an unknown window.
    static int GetDependencyCount(HWND window);
};

}  // namespace FK
