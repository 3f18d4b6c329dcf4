// Releasing the textures and events of one drawn layer.
#include "display/DrawState.h"

#include <GL/glew.h>

#include <cstring>

#include "DK/OpenCLLibrary.h"
#include "qrvcore/debug/DebugDatabase.h"
#include "surface/OpenGLContext.h"

namespace LP {
namespace {

// Decides at construction whether GL can wait for OpenCL events, and at destruction cleans up
// after one drawn layer. Both ends act on the current GL context, so the display's context must be
// current when a state is created and when it is destroyed.
constexpr const char* kCLEventExtension = "GL_ARB_cl_event";
constexpr const char* kDisableCLEventKey = "LP.disable_GL_ARB_cl_event";

boost::function<const char*()> CurrentContextExtensions() {
    return [] {
        return CurrentGLString(GL_EXTENSIONS);
    };
}

boost::function<const char*()>& ExtensionsQuery() {
    static boost::function<const char*()> query = CurrentContextExtensions();
    return query;
}

bool ContextSyncsWithCLEvents() {
    const char* extensions = ExtensionsQuery()();
    // A missing extension list counts as no support, and the debug key is read only when the
    // extension is listed.
    if (!extensions || !std::strstr(extensions, kCLEventExtension)) return false;
    return !qrvcore::debug::DebugDatabase::Instance().IsSet(kDisableCLEventKey);
}

}  // namespace

DrawState::DrawState() : useCLEventSync(ContextSyncsWithCLEvents()) {}

DrawState::~DrawState() {
    if (const DK::OpenCLFunctions* cl = DK::LoadOpenCL()) {
        for (cl_event event : events)
            if (event) cl->ReleaseEvent(event);
    }
    // Counts down without wrapping the unsigned index: three textures visit units 2, 1 and 0.
    for (size_t unit = textures.size(); unit-- > 0;) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    // Dropped only after unbinding, so no unit still refers to a texture when its pool can reuse
    // it.
    textures.clear();
}

void SetGLExtensionsQuery(boost::function<const char*()> query) {
    ExtensionsQuery() = query ? std::move(query) : CurrentContextExtensions();
}

}  // namespace LP
