// A hidden OpenGL context of its own, for work that belongs to no window:
// a context of the standard config drawing into a never-mapped 1 x 1 window
// of that config's visual, on the library connection.
#pragma once

#include <string>

#include "qrvcore/Types.h"
#include "system/GLX.h"
#include "system/Windows.h"
#include "system/XConnection.h"

namespace lpsys {

class OffscreenGLContext {
public:
    // Starts the library connection for the object's life, then makes the
    // window (className as its WM_CLASS) and the context, which shares
    // objects with share when that is not null. Makes nothing current. With
    // no X display, no standard config or any failed step the object is
    // empty (both handles null); no X error reaches the caller.
    explicit OffscreenGLContext(const std::string& className, GLContextHandle share = nullptr);
    // Destroys the context (released first when current on the calling
    // thread), then the window, then gives its start of the connection
    // back. The context must not be current on another thread by then.
    ~OffscreenGLContext();
    OffscreenGLContext(const OffscreenGLContext&) = delete;
    OffscreenGLContext& operator=(const OffscreenGLContext&) = delete;

    // The drawable to make the context current with; 0 when empty.
    HWND Drawable() const { return mContext ? mWindow.Get() : 0; }
    // The GLXContext; null when empty.
    GLContextHandle Handle() const { return mContext.Handle(); }
    explicit operator bool() const { return static_cast<bool>(mContext); }

private:
    // Declared in the order of making; destroyed in the reverse order.
    XConnectionUse mConnection;
    OwnedWindow mWindow;
    GLContext mContext;
};

}  // namespace lpsys
