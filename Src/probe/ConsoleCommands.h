// The library's commands in the host's developer console.
#pragma once

namespace LP {

// Registers "CardProbe" (the probe report for this machine, run in the
// host) and then "GPUExtensions" (the OpenGL extensions and those of every
// initialised OpenCL device).
void RegisterConsoleCommands();

}  // namespace LP
