#include "monitors/MonitorEntry.h"

namespace LP {

std::int64_t FrameDurationForRefreshRate(std::uint32_t hertz) {
    if (hertz == 0) return kUnknownFrameDuration;
    return qrvmediatypes::FrameRate::kTicksPerSecond / hertz;
}

}  // namespace LP
