// The generic-driver notice: a machine that renders with the system's
// generic OpenGL implementation is told to install a real display driver,
// at the first library start and then at every fifth.
#pragma once

#include <cstdint>
#include <string>

namespace LP {

// On the display thread: reads the driver strings of a capability-query
// context for monitor 0 created with mask, and posts CheckForDefaultDriver
// with them to the host's main thread.
void CheckDisplayDriver(std::uint32_t mask);

// On the host's main thread: counts this start in "DriverUpdateMsgCount"
// and shows the notice through the host's notice handler when the count
// allows it and "ShowDriverUpdateMsg" is not 0. Starts while a modal window
// is open neither count nor show. Only the generic driver's vendor and
// renderer texts take part.
void CheckForDefaultDriver(std::string vendor, std::string renderer, std::string version,
                           std::string glslVersion);

}  // namespace LP
