// OpenGL through GLX on the library connection: framebuffer configs,
// contexts with object sharing, buffer swaps, the swap interval and the
// compositor test. Nothing here includes GL or GLX headers; contexts travel
// as the opaque GLContextHandle.
#pragma once

#include <cstdint>
#include <optional>

#include "qrvcore/Types.h"
#include "system/SignalGuard.h"

namespace lpsys {

// Asks Mesa for its software rasterizer (LIBGL_ALWAYS_SOFTWARE=1). It only
// works before the library's first GLX call, so the probe child and the
// host call it early; true when the request is in effect.
bool RequestSoftwareRasterizer();

enum class GLConfigKind {
    // Double-buffered, window-drawable RGBA with 8-bit red, green and blue.
    kStandard,
    // The same with red, green and blue 10 bits and alpha 2, read back exactly.
    kTenBit,
};

// A framebuffer config of the library connection.
class GLConfig {
public:
    unsigned long VisualId() const { return mVisualId; }

private:
    friend struct GLConfigAccess;
    void* mHandle = nullptr;
    unsigned long mVisualId = 0;
    std::uint64_t mGeneration = 0;
};

// The first config of the kind in the server's order, or the first one whose
// visual is preferredVisualId when there is one (so that a window of that
// visual can be drawn into directly). nullopt when the server has no such
// config (or the connection is closed).
std::optional<GLConfig> ChooseGLConfig(GLConfigKind kind, unsigned long preferredVisualId = 0);

// A GLXContext, or null.
using GLContextHandle = void*;

// A compatibility-profile context, destroyed with the object (released
// first when it is current on the calling thread).
class GLContext {
public:
    GLContext() = default;
    // Shares textures and buffers with share when it is not null. Handle() is
    // null when creation failed.
    GLContext(const GLConfig& config, GLContextHandle share);
    ~GLContext();
    GLContext(GLContext&& other) noexcept;
    GLContext& operator=(GLContext&& other) noexcept;
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    GLContextHandle Handle() const { return mHandle; }
    explicit operator bool() const { return mHandle != nullptr; }

private:
    void Destroy();

    GLContextHandle mHandle = nullptr;
    std::uint64_t mGeneration = 0;
    ReleaseOnFault mRelease;  // destroys the context when a fault abandons its owner
};

// Makes context current on the calling thread with window as its drawable.
// The window's visual must be the context's config's.
bool MakeGLContextCurrent(HWND window, GLContextHandle context);
// The drawable and context current on the calling thread; 0 and null when
// none is.
struct GLBinding {
    HWND drawable = 0;
    GLContextHandle context = nullptr;
};
GLBinding CurrentGLBinding();
void SwapGLBuffers(HWND window);

// Which swap-control extension the display's GLX extension string lists.
enum class SwapControl { kNone, kExt, kMesa };
SwapControl GetSwapControl();
// Sets the swap interval of window (GLX_EXT_swap_control) or of the current
// context (GLX_MESA_swap_control); false when neither is listed.
bool SetSwapInterval(HWND window, int interval);

// A compositing manager owns _NET_WM_CM_S<screen>.
bool IsCompositorRunning();

// Loads GLEW's GLX entry points; needs a current context.
void InitializeGLXEntryPoints();

}  // namespace lpsys
