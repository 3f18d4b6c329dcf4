// One monitor of the desktop as the monitor table keeps it.
#pragma once

#include <cstdint>

#include "ZL/Param.h"
#include "qrvmediatypes/FrameRate.h"
#include "system/Monitors.h"

namespace LP {

// The period of a monitor whose refresh rate is reported as 0.
constexpr std::int64_t kUnknownFrameDuration = INT64_MAX;

struct MonitorEntry {
    // Area on the virtual desktop, in pixels.
    ZL::ParamRect<CRect> rect;
    // Refresh period in qrvmediatypes::FrameRate ticks.
    std::int64_t frameDuration = kUnknownFrameDuration;
};

// The refresh period of a rate in whole hertz, truncated towards zero;
// kUnknownFrameDuration for 0 Hz.
std::int64_t FrameDurationForRefreshRate(std::uint32_t hertz);

// The table's entry for a monitor: its area from position and size, its
// period from its refresh rate.
MonitorEntry MonitorEntryFor(const lpsys::MonitorDescription& monitor);

}  // namespace LP
