#include "surface/GLEntryPoints.h"

#include <GL/glew.h>

#include "system/GLX.h"
#include "system/Windows.h"
#include "system/XConnection.h"

namespace LP {
namespace {

constexpr char kEntryPointWindowClass[] = "LP::OffscreenOpenGLWindow";
constexpr unsigned kEntryPointWindowEdge = 8;

}  // namespace

void InitializeGLEntryPoints() {
    lpsys::XConnectionUse connection;
    const auto config = lpsys::ChooseGLConfig(lpsys::GLConfigKind::kStandard);
    if (!config) return;
    lpsys::WindowOptions options;
    options.className = kEntryPointWindowClass;
    options.width = kEntryPointWindowEdge;
    options.height = kEntryPointWindowEdge;
    options.takesFocus = false;
    options.visualId = config->VisualId();
    const lpsys::OwnedWindow window(options);
    lpsys::GLContext context(*config, nullptr);
    if (!window || !context || !lpsys::MakeGLContextCurrent(window.Get(), context.Handle())) return;
    glewInit();
    lpsys::InitializeGLXEntryPoints();
}

}  // namespace LP
