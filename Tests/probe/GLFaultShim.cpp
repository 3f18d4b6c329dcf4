// Preloaded into a process (LD_PRELOAD) to make one chosen GL or GLX call
// fault, as a crashing driver would: the chosen call raises SIGSEGV the
// first time it is made; every other call, and that one afterwards, goes to
// the real library. The call is chosen by LUMENPANE_FAULT_AT in the
// environment, or later by the process itself through lumenpaneArmFault
// (so that code before it runs undisturbed).
#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "support/Faults.h"

#define SHIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<const char*> gChosen{std::getenv("LUMENPANE_FAULT_AT")};

// Faults when name is the chosen call, once.
void MaybeFault(const char* name) {
    const char* chosen = gChosen.load();
    if (!chosen || std::strcmp(chosen, name) != 0) return;
    if (!gChosen.compare_exchange_strong(chosen, nullptr)) return;
    lptest::StoreToInaccessiblePage();
}

template <typename Function>
Function Real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// Chooses the call that faults next (a name that outlives the choice).
SHIM_EXPORT void lumenpaneArmFault(const char* name) {
    gChosen.store(name);
}

SHIM_EXPORT Bool glXMakeCurrent(Display* display, GLXDrawable drawable, GLXContext context) {
    MaybeFault("glXMakeCurrent");
    static const auto real = Real<Bool (*)(Display*, GLXDrawable, GLXContext)>("glXMakeCurrent");
    return real(display, drawable, context);
}

SHIM_EXPORT GLXContext glXCreateNewContext(Display* display, GLXFBConfig config, int type,
                                           GLXContext share, Bool direct) {
    MaybeFault("glXCreateNewContext");
    static const auto real =
        Real<GLXContext (*)(Display*, GLXFBConfig, int, GLXContext, Bool)>("glXCreateNewContext");
    return real(display, config, type, share, direct);
}

SHIM_EXPORT void glGetIntegerv(GLenum name, GLint* values) {
    MaybeFault("glGetIntegerv");
    static const auto real = Real<void (*)(GLenum, GLint*)>("glGetIntegerv");
    real(name, values);
}

SHIM_EXPORT const GLubyte* glGetString(GLenum name) {
    MaybeFault("glGetString");
    static const auto real = Real<const GLubyte* (*)(GLenum)>("glGetString");
    return real(name);
}
