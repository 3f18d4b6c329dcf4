// Implements surface/GLEntryPoints.h.
#include "surface/GLEntryPoints.h"

#include <GL/glew.h>

#include <mutex>
#include <utility>

#include "system/GLX.h"
#include "system/SignalGuard.h"
#include "system/Windows.h"
#include "system/XConnection.h"

namespace LP {
namespace {

// Loads the extension entry points under one process-wide mutex. The first caller makes a small
// window and a context, makes the context current, runs the optional hook and then lets GLEW and
// the GLX loader resolve their functions. The outcome is kept in a flag beside the mutex, and
// later callers read it under the same lock. The window and context live only as long as the
// loading function.
constexpr char kEntryPointWindowClass[] = "LP::OffscreenOpenGLWindow";
constexpr unsigned kEntryPointWindowEdge = 8;

struct EntryPointLoad {
    std::mutex mutex;  // held for the whole load, given back on a fault
    bool loaded = false;
    std::function<void()> beforeLoad;
};

EntryPointLoad& Load() {
    static EntryPointLoad load;
    return load;
}

// True when the entry points could be loaded.
bool LoadEntryPoints(const std::function<void()>& beforeLoad) {
    // Declared first so that it is destroyed last, after the context and the window that depend on
    // the connection.
    lpsys::XConnectionUse connection;
    const auto config = lpsys::ChooseGLConfig(lpsys::GLConfigKind::kStandard);
    if (!config) return false;
    lpsys::WindowOptions options;
    options.className = kEntryPointWindowClass;
    options.width = kEntryPointWindowEdge;
    options.height = kEntryPointWindowEdge;
    options.takesFocus = false;
    // The window must have the config's visual for a context of that config to be made current on
    // it.
    options.visualId = config->VisualId();
    const lpsys::OwnedWindow window(options);
    lpsys::GLContext context(*config, nullptr);
    if (!window || !context || !lpsys::MakeGLContextCurrent(window.Get(), context.Handle()))
        return false;
    // Runs with the load mutex held, so the hook must not call this file's public functions: each
    // locks that same mutex.
    if (beforeLoad) beforeLoad();
    // glewInit needs a current context, hence its place after the switch above.
    const bool loaded = glewInit() == GLEW_OK;
    lpsys::InitializeGLXEntryPoints();
    return loaded;
}

}  // namespace

void InitializeGLEntryPoints() {
    EntryPointLoad& load = Load();
    const lpsys::FaultSafeLock<std::mutex> lock(load.mutex);
    if (!load.loaded) load.loaded = LoadEntryPoints(load.beforeLoad);
}

bool AreGLEntryPointsLoaded() {
    EntryPointLoad& load = Load();
    const lpsys::FaultSafeLock<std::mutex> lock(load.mutex);
    return load.loaded;
}

void SetBeforeGLEntryPointLoad(std::function<void()> hook) {
    EntryPointLoad& load = Load();
    const lpsys::FaultSafeLock<std::mutex> lock(load.mutex);
    load.beforeLoad = std::move(hook);
}

}  // namespace LP
