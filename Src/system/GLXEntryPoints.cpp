// GLEW's GLX header replaces the GLX calls by pointers that only this file
// uses; the rest of the layer includes GL/glx.h.
#include <GL/glew.h>
#include <GL/glxew.h>

#include "system/GLX.h"

namespace lpsys {

void InitializeGLXEntryPoints() {
    glxewInit();
}

}  // namespace lpsys
