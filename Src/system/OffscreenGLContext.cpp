// Implements system/OffscreenGLContext.h.
#include "system/OffscreenGLContext.h"

namespace lpsys {

OffscreenGLContext::OffscreenGLContext(const std::string& className, GLContextHandle share) {
    if (!mConnection.IsOpen()) return;
    const auto config = ChooseGLConfig(GLConfigKind::kStandard);
    if (!config) return;
    WindowOptions options;
    options.className = className;
    options.title = className;
    options.takesFocus = false;
    options.visualId = config->VisualId();
    mWindow = OwnedWindow(options);
    if (mWindow) mContext = GLContext(*config, share);
}

OffscreenGLContext::~OffscreenGLContext() = default;

}  // namespace lpsys
