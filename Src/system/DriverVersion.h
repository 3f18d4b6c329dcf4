// The version of the display driver, as the kernel reports it.
#pragma once

#include <string>

namespace lpsys {

// The version of the proprietary NVIDIA kernel module when it is loaded,
// else the module version of the DRM driver of the first card, else empty.
// fileSystemRoot is prefixed to every path read (tests point it at a tree).
std::string ReadDisplayDriverVersion(const std::string& fileSystemRoot = "");

}  // namespace lpsys
