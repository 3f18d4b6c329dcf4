// Implements FK/PlatformWindowManager.h.
#include "FK/PlatformWindowManager.h"

#include <mutex>
#include <unordered_map>

namespace FK {

namespace {

// Keeps a process-wide dependency count per window, in one map behind one mutex. Register creates
// or raises an entry, AddDependency raises an existing one and RemoveDependency lowers it. Each
// holds the lock across both lookup and update, so no other thread can change the entry in
// between.
struct Registry {
    std::mutex mutex;
    std::unordered_map<HWND, int> dependencies;
};

Registry& TheRegistry() {
    // Built on first use; C++ makes this initialisation thread-safe, so the mutex exists before a
    // caller locks it.
    static Registry registry;
    return registry;
}

}  // namespace

void PlatformWindowManager::Register(HWND window) {
    if (window == 0) return;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // operator[] inserts a missing window with count 0, so a first registration yields 1.
    ++registry.dependencies[window];
}

bool PlatformWindowManager::AddDependency(HWND window) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.dependencies.find(window);
    if (found == registry.dependencies.end()) return false;
    ++found->second;
    return true;
}

void PlatformWindowManager::RemoveDependency(HWND window) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.dependencies.find(window);
    if (found == registry.dependencies.end()) return;
    // Erasing at 0 makes later AddDependency calls fail until the window is registered again.
    if (--found->second == 0) registry.dependencies.erase(found);
}

int PlatformWindowManager::GetDependencyCount(HWND window) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.dependencies.find(window);
    return found == registry.dependencies.end() ? 0 : found->second;
}

}  // namespace FK
