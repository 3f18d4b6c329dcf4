// Which path draws a display's host frames: converted on the CPU and
// blitted, or drawn by the GLSL programs.
#pragma once

namespace LP {

class OpenGLContext;

// The debug-database switch that keeps host frames on the GLSL programs.
inline constexpr char kDisableCPUConversionSwitch[] = "LP.DisableCPUConversion";

// Host frames are converted on the CPU: the context renders in software
// and the switch is not set.
bool UsesCPUConversion(const OpenGLContext& context);

// Writes the usage record of a display's path for context: its renderer,
// whether it renders in software and whether host frames are converted on
// the CPU. The context must be current. Nothing without a usage logger.
void RecordFramePath(const OpenGLContext& context, bool cpuConversion);

}  // namespace LP
