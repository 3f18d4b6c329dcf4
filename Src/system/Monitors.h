// The monitors of the library connection's screen.
#pragma once

#include <cstdint>
#include <vector>

namespace lpsys {

struct MonitorDescription {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Refresh rate of the mode of the monitor's first output in whole hertz,
    // truncated; 0 when the server reports none (as Xvfb does).
    std::uint32_t refreshHertz = 0;
};

// The active RandR monitors in the server's order; the whole screen as one
// monitor (refresh 0) when the server has no RandR 1.5 or lists no monitor.
// Empty when the connection is not open or the server is gone.
std::vector<MonitorDescription> EnumerateSystemMonitors();

}  // namespace lpsys
