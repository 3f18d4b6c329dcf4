// Progress: the player's progress and summary texts.
#include "Progress.h"

#include <cstdio>

namespace play {

std::string ProgressLine(const PlayCounts& counts, double framesPerSecond) {
    char text[160];
    std::snprintf(text, sizeof text, "decoded %lld  submitted %lld  drawn %lld  %.1f fps",
                  static_cast<long long>(counts.decoded), static_cast<long long>(counts.submitted),
                  static_cast<long long>(counts.drawn), framesPerSecond);
    return text;
}

std::string SummaryLine(const PlayCounts& counts, double seconds, double cpuSeconds) {
    const double fps = seconds > 0.0 ? counts.drawn / seconds : 0.0;
    const double cpuPerFrame = counts.drawn > 0 ? cpuSeconds * 1000.0 / counts.drawn : 0.0;
    char text[256];
    std::snprintf(text, sizeof text,
                  "decoded=%lld submitted=%lld drawn=%lld dropped=%lld last_submitted=%lld "
                  "last_drawn=%lld fps=%.2f cpu_ms_per_frame=%.2f",
                  static_cast<long long>(counts.decoded), static_cast<long long>(counts.submitted),
                  static_cast<long long>(counts.drawn), static_cast<long long>(counts.dropped),
                  static_cast<long long>(counts.lastSubmitted),
                  static_cast<long long>(counts.lastDrawn), fps, cpuPerFrame);
    return text;
}

}  // namespace play
