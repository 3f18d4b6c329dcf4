// Implements system/GLX.h.
#include "system/GLX.h"

#include <GL/glx.h>
#include <GL/glxext.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "system/XConnection.h"
#include "system/XDisplay.h"
#include "system/XErrorTrap.h"

namespace lpsys {

// Picks framebuffer configs, creates and destroys contexts, binds them to windows and controls how
// their pictures are swapped. A config and a context each remember the connection generation they
// were made under: after a reopen the old config reads as null and the old context is dropped
// without a GLX call. Functions that fetch the display through DisplayForGLX also set a flag,
// after which RequestSoftwareRasterizer can no longer change the renderer. Where the outcome
// matters, an XErrorTrap turns an X error into a failed result.
struct GLConfigAccess {
    static GLConfig Make(GLXFBConfig config, unsigned long visualId) {
        GLConfig result;
        result.mHandle = config;
        result.mVisualId = visualId;
        result.mGeneration = XConnectionGeneration();
        return result;
    }
    static GLXFBConfig Handle(const GLConfig& config) {
        if (config.mGeneration != XConnectionGeneration()) return nullptr;
        return static_cast<GLXFBConfig>(config.mHandle);
    }
};

namespace {

std::atomic<bool> gGLXUsed{false};

// The flag is set before the caller makes its GLX call and is never cleared, even when the
// connection closes. A null display leaves it untouched, since no GLX call follows.
Display* DisplayForGLX() {
    Display* display = detail::GetDisplay();
    if (display) gGLXUsed.store(true);
    return display;
}

// Returns -1 when the query fails, which matches no bit size and is rejected as a visual id.
int ConfigAttribute(Display* display, GLXFBConfig config, int attribute) {
    int value = 0;
    return glXGetFBConfigAttrib(display, config, attribute, &value) == Success ? value : -1;
}

bool HasExactTenBitSizes(Display* display, GLXFBConfig config) {
    return ConfigAttribute(display, config, GLX_RED_SIZE) == 10 &&
           ConfigAttribute(display, config, GLX_GREEN_SIZE) == 10 &&
           ConfigAttribute(display, config, GLX_BLUE_SIZE) == 10 &&
           ConfigAttribute(display, config, GLX_ALPHA_SIZE) == 2;
}

// Matches whole words only. Searching for GLX_EXT_swap_control first hits the start of
// GLX_EXT_swap_control_tear, where the next character is an underscore, so the search goes on one
// character later. A null list contains nothing.
bool ListsExtension(const char* extensions, const char* name) {
    if (!extensions) return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name)) {
        const bool startsWord = at == extensions || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord) return true;
    }
    return false;
}

template <typename Function>
Function LookUp(const char* name) {
    return reinterpret_cast<Function>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

}  // namespace

bool RequestSoftwareRasterizer() {
    const char* current = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    // A value of 1 that is already in the environment counts as in effect, even after GLX has been
    // used.
    if (current && std::strcmp(current, "1") == 0) return true;
    if (gGLXUsed.load()) return false;
    // The last argument makes setenv replace another value, such as 0.
    return setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1) == 0;
}

std::optional<GLConfig> ChooseGLConfig(GLConfigKind kind, unsigned long preferredVisualId) {
    Display* display = DisplayForGLX();
    if (!display) return std::nullopt;
    const bool tenBit = kind == GLConfigKind::kTenBit;
    const int colourBits = tenBit ? 10 : 8;
    // GLX treats the colour sizes as minimums, so a 10-bit request can also return deeper configs;
    // the loop below filters those out for kTenBit. An alpha size of 0 accepts configs with or
    // without alpha.
    const int attributes[] = {GLX_X_RENDERABLE,
                              True,
                              GLX_DRAWABLE_TYPE,
                              GLX_WINDOW_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_DOUBLEBUFFER,
                              True,
                              GLX_RED_SIZE,
                              colourBits,
                              GLX_GREEN_SIZE,
                              colourBits,
                              GLX_BLUE_SIZE,
                              colourBits,
                              GLX_ALPHA_SIZE,
                              tenBit ? 2 : 0,
                              None};
    XErrorTrap trap;
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    std::optional<GLConfig> chosen;
    for (int i = 0; configs && i < count; ++i) {
        if (tenBit && !HasExactTenBitSizes(display, configs[i])) continue;
        const int visualId = ConfigAttribute(display, configs[i], GLX_VISUAL_ID);
        // A config without a visual cannot be used to create a window, so it is passed over.
        if (visualId <= 0) continue;
        const bool preferred = static_cast<unsigned long>(visualId) == preferredVisualId;
        // The first usable config is kept as a fallback and replaced only by a preferred one. With
        // visuals 0x20, 0x21 and a preference for 0x21, 0x20 is chosen first, then 0x21 replaces
        // it and the loop ends. With no preference the loop ends at 0x20.
        if (!chosen || preferred) {
            chosen = GLConfigAccess::Make(configs[i], static_cast<unsigned long>(visualId));
        }
        if (preferred || preferredVisualId == 0) break;
    }
    // This frees only the array; the config handle copied into the result stays usable.
    if (configs) XFree(configs);
    if (trap.Failed()) return std::nullopt;
    return chosen;
}

namespace {

// Destroys a context of the given connection generation, first making it
// no longer current when it is current on the calling thread.
void DestroyContextHandle(GLXContext context, std::uint64_t generation) {
    Display* display = detail::GetDisplay();
    if (!context || !display || generation != XConnectionGeneration()) return;
    XErrorTrap trap;
    // GLX puts off destroying a context while it is current, so it is released first. This reaches
    // only the calling thread's binding.
    if (glXGetCurrentContext() == context) glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, context);
}

}  // namespace

GLContext::GLContext(const GLConfig& config, GLContextHandle share) {
    Display* display = DisplayForGLX();
    GLXFBConfig fbConfig = GLConfigAccess::Handle(config);
    // A config from an earlier connection generation gives a null handle here, and the object
    // stays empty.
    if (!display || !fbConfig) return;
    XErrorTrap trap;
    GLXContext context =
        glXCreateNewContext(display, fbConfig, GLX_RGBA_TYPE, static_cast<GLXContext>(share), True);
    mGeneration = XConnectionGeneration();
    mHandle = context;
    // The release captures the handle and generation by value, not the object, so it stays correct
    // after the GLContext is moved or its stack frame is abandoned by a jump.
    mRelease = ReleaseOnFault(
        [context, generation = mGeneration] { DestroyContextHandle(context, generation); });
    // A context handle can be non-null although the server refused it, so the trap decides and
    // Destroy empties the object.
    if (trap.Failed()) Destroy();
}

GLContext::~GLContext() {
    Destroy();
}

GLContext::GLContext(GLContext&& other) noexcept
    : mHandle(std::exchange(other.mHandle, nullptr)),
      mGeneration(std::exchange(other.mGeneration, 0)),
      mRelease(std::move(other.mRelease)) {}

GLContext& GLContext::operator=(GLContext&& other) noexcept {
    if (this != &other) {
        // The old context has to go before its handle is overwritten, or nothing would be left to
        // destroy it.
        Destroy();
        mHandle = std::exchange(other.mHandle, nullptr);
        mGeneration = std::exchange(other.mGeneration, 0);
        mRelease = std::move(other.mRelease);
    }
    return *this;
}

void GLContext::Destroy() {
    DestroyContextHandle(static_cast<GLXContext>(mHandle), mGeneration);
    mHandle = nullptr;
    mGeneration = 0;
    // Assigning an empty release withdraws the registered one, so a later fault does not destroy
    // the same context again.
    mRelease = ReleaseOnFault();
}

bool MakeGLContextCurrent(HWND window, GLContextHandle context) {
    Display* display = DisplayForGLX();
    if (!display) return false;
    // Already current: nothing to ask the server.
    if (context && glXGetCurrentContext() == static_cast<GLXContext>(context) &&
        glXGetCurrentDrawable() == window)
        return true;
    XErrorTrap trap;
    // A null context releases the current one; GLX then requires the drawable to be None too, so
    // window is ignored.
    const Bool made =
        glXMakeCurrent(display, context ? window : None, static_cast<GLXContext>(context));
    return made && !trap.Failed();
}

GLBinding CurrentGLBinding() {
    return {static_cast<HWND>(glXGetCurrentDrawable()),
            static_cast<GLContextHandle>(glXGetCurrentContext())};
}

void SwapGLBuffers(HWND window) {
    Display* display = DisplayForGLX();
    if (!display || window == None) return;
    // No trap: its round trip would make each present wait for the server
    // to take the picture. An error of the swap (a window destroyed
    // meanwhile) reaches the library's handler, which drops it.
    glXSwapBuffers(display, window);
}

SwapControl GetSwapControl() {
    Display* display = DisplayForGLX();
    if (!display) return SwapControl::kNone;
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    // The EXT form is preferred because it sets the interval for a given window, while the MESA
    // form acts on whatever context is current.
    if (ListsExtension(extensions, "GLX_EXT_swap_control")) return SwapControl::kExt;
    if (ListsExtension(extensions, "GLX_MESA_swap_control")) return SwapControl::kMesa;
    return SwapControl::kNone;
}

bool SetSwapInterval(HWND window, int interval) {
    Display* display = DisplayForGLX();
    if (!display) return false;
    // The extension list is checked before the lookup because glXGetProcAddressARB may return a
    // non-null pointer for a function the display does not support.
    switch (GetSwapControl()) {
        case SwapControl::kExt: {
            auto swapInterval = LookUp<PFNGLXSWAPINTERVALEXTPROC>("glXSwapIntervalEXT");
            if (!swapInterval) return false;
            // The EXT call returns nothing, so only the trap can show that it failed. The MESA
            // call reports through its return value, with 0 for success.
            XErrorTrap trap;
            swapInterval(display, window, interval);
            return !trap.Failed();
        }
        case SwapControl::kMesa: {
            auto swapInterval = LookUp<PFNGLXSWAPINTERVALMESAPROC>("glXSwapIntervalMESA");
            return swapInterval && swapInterval(static_cast<unsigned>(interval)) == 0;
        }
        case SwapControl::kNone:
            return false;
    }
    return false;
}

bool IsCompositorRunning() {
    // This is plain Xlib, so it does not count as GLX use and leaves RequestSoftwareRasterizer
    // able to work. For screen 0 the selection name is _NET_WM_CM_S0.
    Display* display = detail::GetDisplay();
    if (!display) return false;
    char name[32];
    std::snprintf(name, sizeof name, "_NET_WM_CM_S%d", DefaultScreen(display));
    XErrorTrap trap;
    return XGetSelectionOwner(display, detail::GetAtom(name)) != None;
}

}  // namespace lpsys
