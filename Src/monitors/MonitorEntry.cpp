// Implements the monitor table's entries of monitors/MonitorEntry.h.
#include "monitors/MonitorEntry.h"

namespace LP {

// Whole-number division drops the remainder, so the period is never longer than the true one. The
// test for 0 also keeps the division from dividing by zero.
std::int64_t FrameDurationForRefreshRate(std::uint32_t hertz) {
    if (hertz == 0) return kUnknownFrameDuration;
    return qrvmediatypes::FrameRate::kTicksPerSecond / hertz;
}

MonitorEntry MonitorEntryFor(const lpsys::MonitorDescription& monitor) {
    MonitorEntry entry;
    // Right and bottom are exclusive edges: a monitor at x = 1920 with width 1280 spans 1920 to
    // 3200.
    entry.rect = ZL::ParamRect<CRect>(monitor.x, monitor.y,
                                      monitor.x + static_cast<std::int32_t>(monitor.width),
                                      monitor.y + static_cast<std::int32_t>(monitor.height));
    entry.frameDuration = FrameDurationForRefreshRate(monitor.refreshHertz);
    return entry;
}

}  // namespace LP
