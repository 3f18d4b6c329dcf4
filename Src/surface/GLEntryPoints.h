// Loads the OpenGL and GLX extension entry points through GLEW.
#pragma once

namespace LP {

// Creates a temporary unmapped window and context, loads the entry points
// while the context is current, and destroys both. The entry points stay
// valid for every later context of the process.
void InitializeGLEntryPoints();

}  // namespace LP
