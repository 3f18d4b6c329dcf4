// Implements monitors/FullScreenWindow.h.
#include "monitors/FullScreenWindow.h"

#include <algorithm>
#include <string>

#include "FK/PlatformWindowManager.h"
#include "monitors/FullScreenWindowProc.h"
#include "system/EventThread.h"

namespace LP {
namespace {

lpsys::WindowOptions FullScreenWindowOptions(int monitorIndex, const ZL::ParamRect<CRect>& rect) {
    lpsys::WindowOptions options;
    options.className = "OpenGL" + std::to_string(monitorIndex);
    options.title = "Monitor";
    options.x = rect.left;
    options.y = rect.top;
    // A negative size is raised to 0 before the cast, as -1 would otherwise turn into 4294967295.
    options.width = static_cast<std::uint32_t>(std::max(rect.Width(), 0));
    options.height = static_cast<std::uint32_t>(std::max(rect.Height(), 0));
    // X then bypasses the window manager for this window, so it is neither moved nor decorated and
    // keeps exactly the monitor's rectangle.
    options.overrideRedirect = true;
    options.takesFocus = false;
    return options;
}

}  // namespace

FullScreenWindow::FullScreenWindow(lpsys::OwnedWindow window) : mWindow(std::move(window)) {}

FullScreenWindow::~FullScreenWindow() {
    // The body runs before mWindow is destroyed, so the handle is still valid here and no
    // procedure stays registered for a dead window.
    lpsys::UnregisterWindowProcedure(mWindow.Get());
}

std::unique_ptr<FullScreenWindow> CreateFullScreenWindow(int monitorIndex,
                                                         const ZL::ParamRect<CRect>& rect) {
    lpsys::OwnedWindow window(FullScreenWindowOptions(monitorIndex, rect));
    if (!window) return nullptr;
    auto fullScreenWindow = std::make_unique<FullScreenWindow>(std::move(window));
    // Registered only once the object owns the window, so its destructor undoes this step. The
    // handle comes from the object, because the local was moved from.
    lpsys::RegisterWindowProcedure(fullScreenWindow->Get(), kFullScreenWindowEvents,
                                   FullScreenWindowProc);
    FK::PlatformWindowManager::Register(fullScreenWindow->Get());
    return fullScreenWindow;
}

}  // namespace LP
