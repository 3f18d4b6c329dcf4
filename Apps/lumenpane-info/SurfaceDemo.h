// The surface demo of lumenpane-info: a host window the library draws into.
#pragma once

namespace lpinfo {

// Opens a window, has the library clear it, fill rectangles and write debug
// text into it, and redraws after exposure or resizing. Runs until a key is
// pressed in the window, or for one second when standard input is not a
// terminal (a headless run). The library must be started. 0 on success.
int RunSurfaceDemo();

}  // namespace lpinfo
