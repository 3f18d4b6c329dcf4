// One OpenGL rendering context with the window it renders into.
#pragma once

#include <optional>

#include "ZL/Param.h"
#include "qrvcore/Types.h"
#include "system/GLX.h"
#include "system/Windows.h"
#include "system/XConnection.h"

namespace LP {

// OpenGL enumerants the context hands out, without the GL headers.
constexpr unsigned kGLBGRA = 0x80E1;
constexpr unsigned kGLUnsignedByte = 0x1401;
constexpr unsigned kGLUnsignedInt10_10_10_2 = 0x8036;

class OpenGLContext {
public:
    // Renders into window, or, when window is 0, into an unmapped 8x8 window
    // of its own at the top left of monitor monitorIndex. share is the
    // context whose textures and buffers the new one sees (null for none),
    // such as a GPU device's offscreen context or another OpenGLContext's
    // GetRenderingContext(). Loads the extension entry points first (or waits
    // for the load another thread is doing). Leaves the new context current
    // on the calling thread; on any failure IsValid() is false.
    OpenGLContext(HWND window, int monitorIndex, lpsys::GLContextHandle share,
                  unsigned capabilities);
    ~OpenGLContext();
    OpenGLContext(const OpenGLContext&) = delete;
    OpenGLContext& operator=(const OpenGLContext&) = delete;

    bool MakeCurrent();
    void SwapBuffers();
    // Follows a change of the window's size (the child window, when there is
    // one, is resized to the window's inside area).
    void UpdateWindow();

    // Both a drawable and a rendering context exist.
    bool IsValid() const;

    unsigned GetUploadFormat() const { return mUploadFormat; }
    unsigned GetUploadType() const { return mUploadType; }
    bool SupportsNonPowerOfTwo() const { return mNonPowerOfTwo; }
    unsigned GetCapabilities() const { return mCapabilities; }
    unsigned GetMaxTextureSize() const { return mMaxTextureSize; }
    int GetMonitorIndex() const { return mMonitorIndex; }
    // The context's GL_RENDERER names a renderer that rasterises on the
    // CPU; read once when the context is made.
    bool RendersInSoftware() const { return mSoftwareRenderer; }

    // The window passed in or created by the context.
    HWND GetWindow() const { return mWindow; }
    // The window GL draws into: the window itself, or the child window made
    // when the window's visual is not the config's; 0 when none.
    HWND GetDeviceContext() const { return mDrawable; }
    lpsys::GLContextHandle GetRenderingContext() const { return mRenderingContext.Handle(); }

    // rect unchanged with non-power-of-two textures; otherwise each
    // coordinate rounded up to a power of two (0 stays 0).
    ZL::ParamRect<CRect> GetTextureRect(ZL::ParamRect<CRect> rect) const;

private:
    void CreateOwnWindow(const lpsys::GLConfig& config);
    bool AttachDrawable(const lpsys::GLConfig& config);
    std::optional<lpsys::GLConfig> PrepareDrawable();
    void SetSwapInterval();
    void ReadLimits();

    // Declared first so that it closes the connection after everything else.
    lpsys::XConnectionUse mConnection;
    HWND mWindow;
    int mMonitorIndex;
    unsigned mUploadFormat = kGLBGRA;
    unsigned mUploadType = kGLUnsignedByte;
    bool mNonPowerOfTwo = false;
    bool mSoftwareRenderer = false;
    unsigned mCapabilities;
    unsigned mMaxTextureSize;
    lpsys::OwnedWindow mOwnWindow;
    lpsys::OwnedWindow mChildWindow;
    HWND mDrawable = 0;
    lpsys::GLContext mRenderingContext;
};

// glGetString of the context current on the calling thread (GL_VENDOR,
// GL_EXTENSIONS, ...); null when there is none or the driver has no answer.
const char* CurrentGLString(unsigned int name);

}  // namespace LP
